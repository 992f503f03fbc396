// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Kraken Futures v1 feed "trade" (wss://futures.kraken.com/ws/v1). The venue
// closes a connection it has had no ping from for 60 seconds; a WebSocket
// ping every 30 keeps it. Subscribing sends a "trade_snapshot" of up to 100
// past trades first, which never alerts; then one "trade" message per fill.
//
// "side" is the taker's. The multi-collateral perpetuals and futures
// (PF_XBTUSD, FF_...) count the base coin; the old inverse ones (PI_, FI_)
// contracts of one USD. "type" is "fill", or "liquidation" for a trade that
// is also a liquidation (KrakenFuturesLiquidations); "block" and
// "termination" trades have no taker on the book and are left out. There is
// no order id: one taker's fills share "time" and "side" with consecutive
// "seq".

#include "FillRuns.h"
#include "JsonReader.h"
#include "VenueAdapter.h"

#include <optional>

namespace tw::venues {

struct KrakenFuturesContract {
    bool inverse = false; // qty in USD contracts; else in the base coin
};

// None for a product whose size unit is not known here.
std::optional<KrakenFuturesContract> krakenFuturesContract(std::string_view product);
double krakenFuturesUsd(const KrakenFuturesContract& contract, double qty, double price);

class KrakenFuturesAdapter final : public VenueAdapter {
public:
    static constexpr std::string_view Id = "krakenfutures";

    std::string_view id() const override { return Id; }
    std::string_view name() const override { return "Kraken Futures"; }
    std::string defaultSymbol() const override { return "PF_XBTUSD"; }
    Endpoint defaultEndpoint() const override;
    std::vector<std::string> subscribeMessages(std::span<const std::string> symbols) const override;
    KeepAlive keepAlive() const override;
    int groupWindowMs() const override;
    std::int64_t defaultThresholdUsd() const override { return 250'000; }
    // "PF_XBTUSD", "PI_ETHUSD", "FI_XBTUSD_250328": the contract type before
    // the first "_" is no asset.
    std::string baseAsset(std::string_view symbol) const override;
    MessageKind parse(std::string_view message, std::vector<TakerFill>& out) override;

private:
    json::Document doc_;
    FillRuns runs_;
};

} // namespace tw::venues
