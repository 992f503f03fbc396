// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Binance USD-M "<symbol>@forceOrder": one liquidation order per event,
// its side the closing order's (SELL closes a long), quantity "q" in the
// base coin at the average price "ap". Binance sends at most one
// liquidation per market per second, the largest; the others are never
// seen.

#include "JsonReader.h"
#include "LiquidationParser.h"

namespace tw::venues {

class BinanceLiquidations final : public LiquidationParser {
public:
    std::string channel(std::string_view symbol) const override;
    void subscribe(std::span<const std::string> symbols, std::string& upgradeTarget,
                   std::vector<std::string>& messages) const override;
    LiquidationRead parse(std::string_view message, std::int64_t receivedMs,
                          std::vector<Liquidation>& out) override;

private:
    json::Document doc_;
};

} // namespace tw::venues
