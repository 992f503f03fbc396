// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// OKX v5 public channel "trades" (swaps by default, any instrument whose
// contract value is known, see OkxContracts.h). OKX drops a connection
// that is silent for 30 seconds; the text "ping" keeps it, "pong" answers.
//
// "side" is the taker's. OKX sends one trade per taker and price, so
// consecutive trades with the same time "ts" and side are one taker order
// (group key ts).

#include "JsonReader.h"
#include "VenueAdapter.h"

namespace tw::venues {

class OkxAdapter final : public VenueAdapter {
public:
    static constexpr std::string_view Id = "okx";

    std::string_view id() const override { return Id; }
    std::string_view name() const override { return "OKX"; }
    std::string defaultSymbol() const override { return "BTC-USDT-SWAP"; }
    Endpoint defaultEndpoint() const override;
    std::vector<std::string> subscribeMessages(std::span<const std::string> symbols) const override;
    KeepAlive keepAlive() const override;
    int groupWindowMs() const override;
    MessageKind parse(std::string_view message, std::vector<TakerFill>& out) override;

private:
    json::Document doc_;
};

} // namespace tw::venues
