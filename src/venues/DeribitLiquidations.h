// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Deribit has no liquidation channel: its trades say when they were one.
// "liquidation" is "T" when the taker was being liquidated, "M" when the
// maker was, "MT" when both were. The taker's "direction" sell with "T"
// closes a long; with "M" the maker bought, so a short was closed; "MT"
// is one of each. Valued as the trade. Nothing is subscribed: the trade
// channel carries them.

#include "JsonReader.h"
#include "LiquidationParser.h"

#include <set>

namespace tw::venues {

class DeribitLiquidations final : public LiquidationParser {
public:
    explicit DeribitLiquidations(std::span<const std::string> symbols);

    // The trade channel, which carries them.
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
