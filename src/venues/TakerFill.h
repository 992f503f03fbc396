// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TakerOrder.h"

#include <cstdint>
#include <string_view>

namespace tw::venues {

// One trade as a venue's parser reads it, before grouping. Consecutive fills
// of one market with the same side and the same non-zero group key belong
// to one taker order (Binance: the trade time T; OKX: ts); key 0 means the
// fill is an order on its own (Bybit and Coinbase fold inside one message).
struct TakerFill {
    TakerOrder order; // fills == 1, or more when the venue already folded them
    std::uint64_t groupKey = 0;
    // The venue's number of this trade, rising within its market (Binance: the
    // aggregate trade id "a"); 0 when it gives none. Two connections open at
    // once repeat trades: the feed hands each number on once.
    std::uint64_t tradeId = 0;
};

// One taker's fill at one price, as most venues' trades read.
inline TakerFill takerFill(std::string_view venue, std::string_view symbol, TakerSide side,
                           double usd, double price, std::int64_t timeMs) {
    TakerFill fill;
    fill.order.venue = venue;
    fill.order.symbol = symbol;
    fill.order.side = side;
    fill.order.usd = usd;
    fill.order.price = price;
    fill.order.timeMs = timeMs;
    return fill;
}

} // namespace tw::venues
