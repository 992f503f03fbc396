// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TakerOrder.h"

#include <string_view>

namespace tw::venues {

// Where a feed hands every taker order it has read, grouped, in the order
// the venue sent them: the whale pipeline.
class TakerOrderSink {
public:
    virtual ~TakerOrderSink() = default;
    virtual void takerOrder(const TakerOrder& order) = 0;
    // Whether the price pane and the title follow this market, and whether
    // its orders move the whale view and the gauge (the market chosen in the
    // contract box, or all of them).
    virtual bool showsPriceOf(std::string_view venue, std::string_view symbol) const = 0;
    virtual bool countsOrdersOf(std::string_view venue, std::string_view symbol) const = 0;
    // More than one market followed: an order of a market not followed
    // then counts for nothing, also on BitMEX's stream, whose reader counts
    // every trade message for its one market otherwise.
    virtual bool severalMarkets() const = 0;

protected:
    TakerOrderSink() = default;
    TakerOrderSink(const TakerOrderSink&) = default;
    TakerOrderSink& operator=(const TakerOrderSink&) = default;
};

} // namespace tw::venues
