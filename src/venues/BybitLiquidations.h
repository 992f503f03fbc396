// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Bybit v5 "allLiquidation.<symbol>" (linear): each entry names the side of
// the position that was closed, so "S": "Buy" is a long liquidated (the
// opposite of Binance's and BitMEX's order side). Size "v" in the base coin
// at the bankruptcy price "p".

#include "JsonReader.h"
#include "LiquidationParser.h"

namespace tw::venues {

class BybitLiquidations final : public LiquidationParser {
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
