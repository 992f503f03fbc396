// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What one venue's feed needs to know of that venue: where to connect, what
// to send once the WebSocket is open, how to keep it alive, and a pure
// parser from one text message to the taker fills it holds. The connection
// itself (TLS, upgrade, frames, reconnecting) is the stream's, the same for
// every venue.

#include "BaseAsset.h"
#include "TakerFill.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tw::venues {

struct Endpoint {
    std::string host;
    std::uint16_t port = 443;
    std::string path; // the request path before any query, "/realtime"
};

struct KeepAlive {
    // Sent after this much silence from our side; 0: we send nothing.
    int pingIntervalMs = 0;
    // The application-level ping ({"op":"ping"}, "ping"); empty: a WebSocket ping frame.
    std::string pingText;
    // No message from the venue for this long: the feed is dead and is reconnected.
    int silenceLimitMs = 60000;
    // The venue ends every connection after this long (Binance: 24 h); the
    // feed opens the next one a little before. 0: connections last.
    int connectionLifetimeMs = 0;
};

enum class MessageKind : std::uint8_t {
    Trades,   // fills appended (possibly none: an empty trade list)
    Snapshot, // past trades repeated at subscription: nothing appended, never alerts
    Control,  // subscribe answers, pongs, heartbeats, welcome, info
    Unknown,  // a channel or shape we do not follow: skipped
    Bad,      // not readable as the venue's JSON: goes to the diagnostic file
};

class VenueAdapter {
public:
    virtual ~VenueAdapter() = default;

    virtual std::string_view id() const = 0;   // "binance": settings keys, recordings
    virtual std::string_view name() const = 0; // "Binance": what the user reads
    virtual std::string defaultSymbol() const = 0;
    // The whale threshold a newly followed market of the venue starts with.
    virtual std::int64_t defaultThresholdUsd() const { return 1'000'000; }
    virtual Endpoint defaultEndpoint() const = 0;

    // The upgrade request's target for these markets (path and query). Most
    // venues take the markets in messages after the upgrade: the path alone.
    virtual std::string upgradeTarget(const Endpoint& endpoint,
                                      std::span<const std::string> /*symbols*/) const {
        return endpoint.path.empty() ? std::string("/") : endpoint.path;
    }
    // Text messages to send once the upgrade is through, in order.
    virtual std::vector<std::string>
    subscribeMessages(std::span<const std::string> symbols) const = 0;
    virtual KeepAlive keepAlive() const = 0;
    // How long a taker order's first fill waits for the rest of its fills
    // (frames of its market with its group key) when no fill of that market
    // with another key comes first: as long as the venue may take to push
    // them. 0: the venue's orders come whole in one message.
    virtual int groupWindowMs() const = 0;
    // The asset one of the venue's markets trades, under which the radar
    // adds markets up across venues ("BTC" for BTCUSDT, XBTUSD, BTC-USD):
    // the common reading unless the venue spells its symbols otherwise.
    virtual std::string baseAsset(std::string_view symbol) const { return commonBaseAsset(symbol); }

    // Reads one text message; appends its taker fills to `out` (never
    // clears it). Keeps no state that a test could not rebuild by feeding
    // the same messages again.
    virtual MessageKind parse(std::string_view message, std::vector<TakerFill>& out) = 0;
    // What to send back for the message parse() read last, when the venue
    // asked for an answer (Deribit's test_request); empty for every other.
    virtual std::string_view answer() const { return {}; }

protected:
    VenueAdapter() = default;
    VenueAdapter(const VenueAdapter&) = default;
    VenueAdapter& operator=(const VenueAdapter&) = default;
};

} // namespace tw::venues
