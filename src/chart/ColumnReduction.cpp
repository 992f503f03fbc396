// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColumnReduction.h"

#include <algorithm>

namespace tw::chart {

std::vector<PriceColumn> reduceColumns(const PriceSeries& series, std::int64_t startMs,
                                       std::int64_t endMs, int columns) {
    std::vector<PriceColumn> out;
    if (columns <= 0 || endMs <= startMs)
        return out;
    const auto& buckets = series.buckets();
    const std::int64_t rangeMs = endMs - startMs;
    std::size_t i = series.firstAtOrAfter(startMs);
    // The price before the range decides whether its first column joins on.
    std::int64_t previousMs = i > 0 ? buckets[i - 1].lastMs : startMs - MaxJoinGapMs - 1;
    for (; i < buckets.size() && buckets[i].startMs < endMs; ++i) {
        const PriceBucket& b = buckets[i];
        // Whole numbers: a bucket falls in the same column of time whatever the range's start.
        const int column = static_cast<int>(
            std::min<std::int64_t>(columns - 1, (b.startMs - startMs) * columns / rangeMs));
        if (!out.empty() && out.back().column == column) {
            PriceColumn& c = out.back();
            c.low = std::min(c.low, b.low);
            c.high = std::max(c.high, b.high);
            c.close = b.close;
        } else {
            out.push_back(
                {column, b.low, b.high, b.open, b.close, b.startMs - previousMs <= MaxJoinGapMs});
        }
        previousMs = b.lastMs;
    }
    return out;
}

} // namespace tw::chart
