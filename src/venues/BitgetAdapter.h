// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Bitget v2 USDT-M futures, channel "trade" (instType USDT-FUTURES; USDC-
// FUTURES as well). Bitget drops a connection it hears nothing from: the
// text "ping" every 30 seconds keeps it, "pong" answers.
//
// "side" is the taker's. The first push of each subscription is a
// "snapshot" of past trades, newest first: it never counts; "update"s
// follow. One taker's fills share "ts" and side at their prices, so
// consecutive ones are one taker order (folded within a push, group key ts
// across pushes). Sizes count the base coin; the quote (USDT, USDC) counts
// as USD. Coin-margined markets are not followed: their size unit is not
// confirmed. Rows of the retired v1 stream ([ts, price, size, side]) are
// read the same way.

#include "JsonReader.h"
#include "VenueAdapter.h"

namespace tw::venues {

class BitgetAdapter final : public VenueAdapter {
public:
    static constexpr std::string_view Id = "bitget";

    std::string_view id() const override { return Id; }
    std::string_view name() const override { return "Bitget"; }
    std::string defaultSymbol() const override { return "BTCUSDT"; }
    Endpoint defaultEndpoint() const override;
    std::vector<std::string> subscribeMessages(std::span<const std::string> symbols) const override;
    KeepAlive keepAlive() const override;
    int groupWindowMs() const override;
    MessageKind parse(std::string_view message, std::vector<TakerFill>& out) override;

private:
    json::Document doc_;
    std::vector<json::Value> rows_; // kept between messages: no allocation per message
};

} // namespace tw::venues
