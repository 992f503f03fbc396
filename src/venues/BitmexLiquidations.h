// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// BitMEX "liquidation:<symbol>": the venue publishes each liquidation order
// while it works it off: "insert" when the order appears, "update" as its
// leavesQty or price changes, "delete" when it is filled or gone, all by
// orderID; "partial" lists the orders open at subscription. The side is the
// closing order's: Sell closes a long. The messages carry no time.
//
// One insert is one liquidation, shown once; updates and deletes only keep
// the open orders current. XBTUSD counts contracts of one USD, so
// leavesQty is the notional; other BitMEX markets are not valued here.

#include "JsonReader.h"
#include "LiquidationParser.h"

#include <map>

namespace tw::venues {

class BitmexLiquidations final : public LiquidationParser {
public:
    // More open orders than this is no market: the oldest ids are dropped.
    static constexpr std::size_t MaxOpenOrders = 1024;

    std::string channel(std::string_view symbol) const override;
    void subscribe(std::span<const std::string> symbols, std::string& upgradeTarget,
                   std::vector<std::string>& messages) const override;
    LiquidationRead parse(std::string_view message, std::int64_t receivedMs,
                          std::vector<Liquidation>& out) override;

    // The orders inserted (or listed) and not yet deleted.
    std::size_t openOrders() const { return open_.size(); }
    const Liquidation* openOrder(const std::string& orderId) const;

private:
    void remember(std::string orderId, const Liquidation& liquidation);

    json::Document doc_;
    std::map<std::string, Liquidation> open_;
    std::vector<std::string> arrival_; // ids oldest first, for the bound
};

} // namespace tw::venues
