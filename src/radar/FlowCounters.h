// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Taker USD bought and sold per asset over the last 1, 5 and 15 minutes,
// across the asset's markets. Each asset keeps a ring of per-second buckets
// and a running sum per span, in whole dollars so that what leaves a span
// is taken off exactly: an order costs one bucket update, and a second that
// passes one subtraction per span.

#include "TakerOrder.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw::radar {

inline constexpr std::array<int, 3> FlowSpansSeconds{60, 300, 900};

struct Flow {
    std::array<std::int64_t, 3> bought{}; // per span of FlowSpansSeconds
    std::array<std::int64_t, 3> sold{};
    std::int64_t net(std::size_t span) const { return bought[span] - sold[span]; }
    friend bool operator==(const Flow&, const Flow&) = default;
};

class FlowCounters {
public:
    void add(std::string_view asset, TakerSide side, double usd, std::int64_t nowMs);
    // The spans ending at nowMs (the current second counts in all of them).
    Flow flow(std::string_view asset, std::int64_t nowMs);
    // The assets seen, in the order they came.
    std::vector<std::string> assets() const;

private:
    static constexpr int RingSeconds = 900; // the longest span
    struct Bucket {
        std::int64_t bought = 0;
        std::int64_t sold = 0;
    };
    struct AssetFlow {
        std::string asset;
        std::vector<Bucket> ring = std::vector<Bucket>(RingSeconds);
        std::int64_t second = 0; // the newest bucket's second
        bool started = false;
        Flow sums;
        void advance(std::int64_t toSecond);
    };
    AssetFlow& flowOf(std::string_view asset);

    std::vector<AssetFlow> assets_;
};

} // namespace tw::radar
