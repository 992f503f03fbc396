// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The trade numbers handed on lately, per market. Binance numbers each
// market's aggregate trades one after another, so a window of the last Span
// numbers tells a late trade (a hole in the window) from a repeat.

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

class RecentTradeIds {
public:
    static constexpr std::uint64_t Span = 1024;

    // True for a number handed on, and for one too far behind the newest
    // to tell (taken as handed on, so that nothing counts twice).
    bool handedOn(std::string_view market, std::uint64_t id) const;
    void add(std::string_view market, std::uint64_t id);

private:
    struct Market {
        std::string symbol;
        std::uint64_t newest = 0;
        std::bitset<Span> seen; // bit i: newest - i handed on
    };

    std::vector<Market> markets_; // one per market, added on its first trade
};

} // namespace tw
