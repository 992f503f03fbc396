// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Deribit v2 JSON-RPC, public channel "trades.<instrument>.100ms" (the raw
// channels need a key). Subscribed with public/subscribe; public/set_heartbeat
// makes the venue send a "test_request" now and then, which must be answered
// with public/test or the venue closes the connection.
//
// "direction" is the taker's. "amount" is USD on the inverse instruments
// (BTC-PERPETUAL: contracts of 10 USD) and the base coin on the linear USDC
// ones (BTC_USDC-PERPETUAL). One taker's fills share "timestamp" and
// "direction" with consecutive "trade_seq". A trade whose "liquidation" is
// set is also a liquidation (DeribitLiquidations). Block trades, agreed off
// the book, have no taker and are left out.

#include "FillRuns.h"
#include "JsonReader.h"
#include "VenueAdapter.h"

#include <optional>

namespace tw::venues {

struct DeribitContract {
    bool inverse = false;   // amount in USD; else in the base coin
    double contractUsd = 0; // USD per contract of an inverse one; 0: not known
};

// Perpetuals and dated futures ("BTC-PERPETUAL", "ETH-27DEC24",
// "SOL_USDC-PERPETUAL"); none for options, combos, spot or an unknown one.
std::optional<DeribitContract> deribitContract(std::string_view instrument);
double deribitUsd(const DeribitContract& contract, double amount, double price);

class DeribitAdapter final : public VenueAdapter {
public:
    static constexpr std::string_view Id = "deribit";
    // Asked of the venue once the subscription is sent; it wants at least 10.
    static constexpr int HeartbeatSecs = 30;

    std::string_view id() const override { return Id; }
    std::string_view name() const override { return "Deribit"; }
    std::string defaultSymbol() const override { return "BTC-PERPETUAL"; }
    Endpoint defaultEndpoint() const override;
    std::vector<std::string> subscribeMessages(std::span<const std::string> symbols) const override;
    KeepAlive keepAlive() const override;
    int groupWindowMs() const override;
    std::int64_t defaultThresholdUsd() const override { return 500'000; }
    MessageKind parse(std::string_view message, std::vector<TakerFill>& out) override;
    std::string_view answer() const override { return answer_; }

private:
    json::Document doc_;
    FillRuns runs_;
    std::string_view answer_;
};

} // namespace tw::venues
