// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Hyperliquid perpetuals, one "trades" subscription per coin ("BTC").
// Hyperliquid closes a connection it has had nothing to say to for a
// minute; {"method":"ping"} every 30 seconds keeps it, {"channel":"pong"}
// answers.
//
// "side" is the taker's ("B" bought, "A" sold) and "users" names the buyer,
// then the seller: the taker is users[0] on a "B", users[1] on an "A". A
// taker's fills share "hash" and "time" and come in one push (one block),
// so they are folded here and wait for nothing. The all-zero hash marks
// TWAP slices (and some other trades), so fills go together on (hash,
// taker, side), or on (taker, time, side) when the hash is zero. Sizes
// count the base coin; the collateral (USDC) counts as USD.
//
// The first trades message after each subscribe answer repeats recent
// trades: it is a snapshot and never counts. Trade numbers "tid" are hashes,
// not rising: the ones lately read are kept, and a trade read again (a
// snapshot after a reconnect) counts for nothing.

#include "JsonReader.h"
#include "VenueAdapter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tw::venues {

class HyperliquidAdapter final : public VenueAdapter {
public:
    static constexpr std::string_view Id = "hyperliquid";
    // Trades remembered to tell a repeat (several snapshots' worth): sets of
    // Ways, the oldest of a set forgotten first.
    static constexpr std::size_t Ways = 4;
    static constexpr std::size_t Sets = 2048;

    std::string_view id() const override { return Id; }
    std::string_view name() const override { return "Hyperliquid"; }
    std::string defaultSymbol() const override { return "BTC"; }
    Endpoint defaultEndpoint() const override;
    std::vector<std::string> subscribeMessages(std::span<const std::string> symbols) const override;
    KeepAlive keepAlive() const override;
    int groupWindowMs() const override;
    std::int64_t defaultThresholdUsd() const override { return 500'000; }
    MessageKind parse(std::string_view message, std::vector<TakerFill>& out) override;

private:
    MessageKind readAnswer(json::Value data);
    // Whether this trade was read before; remembers it either way.
    bool seenBefore(std::uint64_t tid, std::int64_t timeMs);

    json::Document doc_;
    std::vector<std::string> awaitingSnapshot_; // coins subscribed whose snapshot is due
    std::vector<std::uint64_t> seen_ = std::vector<std::uint64_t>(Sets * Ways); // 0: empty
};

// The taker of a trade whose side is "B" or "A" among users [buyer, seller];
// empty when that entry is not a wallet address.
std::string_view hyperliquidTaker(bool takerBought, std::string_view buyer,
                                  std::string_view seller);

} // namespace tw::venues
