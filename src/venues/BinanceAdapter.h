// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Binance USD-M futures, the combined stream of aggregate trades
// ("<symbol>@aggTrade"). The markets are named in the request target, so
// nothing is sent after the upgrade. Binance pings every few minutes (the
// session answers) and closes every connection after 24 hours.
//
// One aggTrade is one taker at one price: "m": true says the buyer made
// the market, so the taker sold. Consecutive aggTrades with the same trade
// time "T" and the same side are one taker order (group key T). Sizes count
// the base coin; the quote (USDT, USDC) counts as USD.

#include "JsonReader.h"
#include "VenueAdapter.h"

namespace tw::venues {

class BinanceAdapter final : public VenueAdapter {
public:
    static constexpr std::string_view Id = "binance";

    std::string_view id() const override { return Id; }
    std::string_view name() const override { return "Binance"; }
    std::string defaultSymbol() const override { return "BTCUSDT"; }
    Endpoint defaultEndpoint() const override;
    std::string upgradeTarget(const Endpoint& endpoint,
                              std::span<const std::string> symbols) const override;
    std::vector<std::string> subscribeMessages(std::span<const std::string> symbols) const override;
    KeepAlive keepAlive() const override;
    int groupWindowMs() const override;
    MessageKind parse(std::string_view message, std::vector<TakerFill>& out) override;

private:
    json::Document doc_;
};

} // namespace tw::venues
