// SPDX-License-Identifier: GPL-3.0-or-later
#include "PriceSeries.h"

#include <algorithm>

namespace tw::chart {

// Folds prices into buckets of time, kept in a ring ordered by start time. Both ways of adding
// append only a bucket newer than the last, and the binary searches behind the lookups rely on
// that order.
std::int64_t PriceSeries::bucketStart(std::int64_t timeMs) {
    const std::int64_t rest = timeMs % BucketMs;
    // The remainder of a negative time is negative, so it is lifted to round down: -100 gives 150
    // and starts at -250.
    return timeMs - (rest < 0 ? rest + BucketMs : rest);
}

void PriceSeries::add(std::int64_t timeMs, double price) {
    const std::int64_t start = bucketStart(timeMs);
    if (buckets_.empty() || start > buckets_.back().startMs) {
        buckets_.push({start, timeMs, price, price, price, price});
        return;
    }
    PriceBucket* bucket = &buckets_.back();
    if (start != bucket->startMs) {
        const std::size_t i = firstAtOrAfter(start);
        if (i == buckets_.size() || buckets_[i].startMs != start)
            return; // older than what is kept, or a bucket that had no trade
        bucket = &buckets_[i];
    }
    bucket->low = std::min(bucket->low, price);
    bucket->high = std::max(bucket->high, price);
    // A late price can widen the low and high, but it must not replace a close that came after it.
    if (timeMs >= bucket->lastMs) {
        bucket->close = price;
        bucket->lastMs = timeMs;
    }
}

void PriceSeries::addRange(std::int64_t startMs, double low, double high, double open,
                           double close) {
    // History never overwrites or precedes buckets already held.
    if (!buckets_.empty() && startMs <= buckets_.back().startMs)
        return;
    buckets_.push({startMs, startMs, low, high, open, close});
}

std::size_t PriceSeries::firstAtOrAfter(std::int64_t timeMs) const {
    return buckets_.lowerBound(timeMs,
                               [](const PriceBucket& b, std::int64_t t) { return b.startMs < t; });
}

std::optional<double> PriceSeries::priceAt(std::int64_t timeMs) const {
    // Finds the first bucket starting after the time, so the one before it holds the answer,
    // however long ago it traded.
    const std::size_t after = buckets_.lowerBound(
        timeMs, [](const PriceBucket& b, std::int64_t t) { return b.startMs <= t; });
    if (after == 0)
        return std::nullopt;
    return buckets_[after - 1].close;
}

std::optional<double> PriceSeries::lastPrice() const {
    if (buckets_.empty())
        return std::nullopt;
    return buckets_.back().close;
}

} // namespace tw::chart
