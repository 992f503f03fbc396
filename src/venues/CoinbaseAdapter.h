// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Coinbase Advanced Trade, channel "market_trades", with "heartbeats"
// subscribed as well: Coinbase closes a channel that has been idle for a
// minute or so unless heartbeats flow on the connection.
//
// Coinbase reports the maker's side, so the taker's is the opposite. The
// first message repeats past trades as a "snapshot" event: it never counts.
// Trades of one update event with the same time are one taker order; they
// come in one message, so they are folded here and wait for nothing. Sizes
// count the base coin; only markets quoted in USD, USDC or USDT are followed.

#include "JsonReader.h"
#include "VenueAdapter.h"

namespace tw::venues {

class CoinbaseAdapter final : public VenueAdapter {
public:
    static constexpr std::string_view Id = "coinbase";

    std::string_view id() const override { return Id; }
    std::string_view name() const override { return "Coinbase"; }
    std::string defaultSymbol() const override { return "BTC-USD"; }
    Endpoint defaultEndpoint() const override;
    std::vector<std::string> subscribeMessages(std::span<const std::string> symbols) const override;
    KeepAlive keepAlive() const override;
    int groupWindowMs() const override;
    std::int64_t defaultThresholdUsd() const override { return 500'000; }
    MessageKind parse(std::string_view message, std::vector<TakerFill>& out) override;

private:
    // Appends one update event's taker orders, oldest first; false when a trade is unreadable.
    bool readTrades(json::Value trades, std::vector<TakerFill>& out);

    json::Document doc_;
    std::vector<json::Value> trades_; // kept between messages: no allocation per message
};

} // namespace tw::venues
