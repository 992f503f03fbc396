// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TakerOrder.h"

namespace tw {

// An output of the trade pipeline beside the whale analysis (the chart): each
// order of a followed market that the analysis counts, handed on just before
// the analysis sees it, with whether it is a whale order of its market and
// whether its market is the one whose price shows.
class OrderOutput {
public:
    virtual ~OrderOutput() = default;
    virtual void orderPassed(const TakerOrder& order, bool whale, bool priceShown) = 0;

protected:
    OrderOutput() = default;
    OrderOutput(const OrderOutput&) = default;
    OrderOutput& operator=(const OrderOutput&) = default;
};

} // namespace tw
