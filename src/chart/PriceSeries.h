// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BoundedRing.h"

#include <cstdint>
#include <optional>

namespace tw::chart {

// One slot of the price series: every price of one bucket of time.
struct PriceBucket {
    std::int64_t startMs = 0;
    std::int64_t lastMs = 0; // time of the last price folded in
    double low = 0;
    double high = 0;
    double open = 0;
    double close = 0;
};

// The price of one market at fine resolution, in a fixed budget: at most
// Capacity buckets of BucketMs each, the oldest dropped first. Buckets are
// kept only where there were trades, so a quiet market reaches further back.
class PriceSeries {
public:
    static constexpr std::int64_t BucketMs = 250;
    // An hour of buckets, the longest range the chart shows.
    static constexpr std::size_t Capacity = 60 * 60 * 1000 / BucketMs;

    PriceSeries() : buckets_(Capacity) {}

    // A price at a time. A time older than the newest bucket folds into its
    // own bucket when that is kept, and is dropped otherwise.
    void add(std::int64_t timeMs, double price);
    // A whole bucket from the store (one second of history), oldest first.
    void addRange(std::int64_t startMs, double low, double high, double open, double close);
    void clear() { buckets_.clear(); }

    const BoundedRing<PriceBucket>& buckets() const { return buckets_; }
    std::size_t size() const { return buckets_.size(); }
    // The first bucket that starts at or after timeMs.
    std::size_t firstAtOrAfter(std::int64_t timeMs) const;
    // The last price at or before timeMs.
    std::optional<double> priceAt(std::int64_t timeMs) const;
    std::optional<double> lastPrice() const;

    static std::int64_t bucketStart(std::int64_t timeMs);

private:
    BoundedRing<PriceBucket> buckets_;
};

} // namespace tw::chart
