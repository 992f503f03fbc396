// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Kraken Futures has no liquidation feed: a "trade" of "type" "liquidation"
// is the liquidation order's fill, and "side" is that order's (the taker's),
// so sell closes a long. Valued as the trade. The trade_snapshot's old
// liquidations are not shown. Nothing is subscribed: the trade feed carries
// them.

#include "JsonReader.h"
#include "LiquidationParser.h"

#include <set>

namespace tw::venues {

class KrakenFuturesLiquidations final : public LiquidationParser {
public:
    explicit KrakenFuturesLiquidations(std::span<const std::string> symbols);

    // The trade feed, which carries them.
    std::string channel(std::string_view symbol) const override;
    void subscribe(std::span<const std::string> symbols, std::string& upgradeTarget,
                   std::vector<std::string>& messages) const override;
    LiquidationRead parse(std::string_view message, std::int64_t receivedMs,
                          std::vector<Liquidation>& out) override;

private:
    json::Document doc_;
    std::set<std::string, std::less<>> followed_;
};

} // namespace tw::venues
