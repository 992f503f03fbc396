// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Bybit v5 linear perpetuals, topic "publicTrade.<symbol>". Bybit wants
// {"op":"ping"} every 20 seconds and answers with a pong.
//
// "S" is the taker's side. Every push says "type":"snapshot"; on this topic
// that is just how trades arrive, not a replay. The fills of one taker
// share their match sequence "seq" (and time "T") and come in one frame, so
// they are folded here and need no further grouping. Sizes "v" count the
// base coin; the quote (USDT, USDC) counts as USD.

#include "JsonReader.h"
#include "VenueAdapter.h"

namespace tw::venues {

class BybitAdapter final : public VenueAdapter {
public:
    static constexpr std::string_view Id = "bybit";

    std::string_view id() const override { return Id; }
    std::string_view name() const override { return "Bybit"; }
    std::string defaultSymbol() const override { return "BTCUSDT"; }
    Endpoint defaultEndpoint() const override;
    std::vector<std::string> subscribeMessages(std::span<const std::string> symbols) const override;
    KeepAlive keepAlive() const override;
    int groupWindowMs() const override;
    MessageKind parse(std::string_view message, std::vector<TakerFill>& out) override;

private:
    json::Document doc_;
};

} // namespace tw::venues
