// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PriceSeries.h"

#include <cstdint>
#include <vector>

namespace tw::chart {

// The prices of one pixel column.
struct PriceColumn {
    int column = 0;
    double low = 0;
    double high = 0;
    double open = 0;
    double close = 0;
    // Connected to the column before it: the previous price was no more than
    // MaxJoinGapMs before this column's first.
    bool joined = false;
};

// Longer silences (a lost connection) leave the line open.
inline constexpr std::int64_t MaxJoinGapMs = 60 * 1000;

// Folds the buckets of [startMs, endMs) into `columns` pixel columns, one
// entry per column that has a price, left to right. The cost follows the
// buckets in the range, never the number of trades.
std::vector<PriceColumn> reduceColumns(const PriceSeries& series, std::int64_t startMs,
                                       std::int64_t endMs, int columns);

} // namespace tw::chart
