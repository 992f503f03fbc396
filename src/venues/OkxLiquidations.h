// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// OKX v5 "liquidation-orders" for instType SWAP: one channel carries every
// swap's liquidations, so only the followed instruments are kept. "posSide"
// names the position closed (long, short); in net mode ("net") the closing
// order's "side" tells it: sell closes a long. Sizes count contracts
// ("ctVal"), valued at the bankruptcy price "bkPx".

#include "JsonReader.h"
#include "LiquidationParser.h"

#include <set>

namespace tw::venues {

class OkxLiquidations final : public LiquidationParser {
public:
    explicit OkxLiquidations(std::span<const std::string> symbols);

    // The same channel for every swap.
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
