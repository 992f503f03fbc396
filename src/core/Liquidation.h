// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one record every venue's liquidations become: a position the venue
// closed by force, valued in USD. Kept apart from TakerOrder so that a
// forced order can never be counted as a whale order.

#include <cstdint>
#include <string>

namespace tw {

// The side of the position that was closed, not the side of the closing order.
enum class LiquidatedSide : std::uint8_t { Long, Short };

struct Liquidation {
    std::string venue;  // a venue id from the venue list
    std::string symbol; // the market as the venue spells it
    LiquidatedSide side = LiquidatedSide::Long;
    double usd = 0;          // notional in USD; USDT and USDC count as USD
    double price = 0;        // the bankruptcy or average fill price the venue gives
    std::int64_t timeMs = 0; // the venue's time in Unix ms, else the receive time
    friend bool operator==(const Liquidation&, const Liquidation&) = default;
};

} // namespace tw
