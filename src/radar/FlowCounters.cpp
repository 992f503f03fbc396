// SPDX-License-Identifier: GPL-3.0-or-later
#include "FlowCounters.h"

#include <algorithm>
#include <cmath>

namespace tw::radar {

namespace {

// Keeps, for each asset, the whole dollars bought and sold over sliding spans. Adding an order and
// reading a flow both first advance the asset's ring to the current second, which takes expired
// buckets off the running sums. A second maps to its slot by remainder, shifted up when negative
// so that it stays a valid index.
std::size_t slotOf(std::int64_t second, int ringSeconds) {
    const std::int64_t slot = second % ringSeconds;
    return static_cast<std::size_t>(slot < 0 ? slot + ringSeconds : slot);
}

// Rounds down where C++ division rounds toward zero: -1 ms belongs to second -1, not to second 0.
std::int64_t floorDiv(std::int64_t value, std::int64_t by) {
    const std::int64_t q = value / by;
    return (value % by != 0 && (value < 0) != (by < 0)) ? q - 1 : q;
}

} // namespace

void FlowCounters::AssetFlow::advance(std::int64_t toSecond) {
    if (!started) {
        second = toSecond;
        started = true;
        return;
    }
    if (toSecond <= second)
        return; // a clock that steps back counts in the newest second
    if (toSecond - second >= RingSeconds) {
        ring.assign(RingSeconds, {});
        sums = {};
        second = toSecond;
        return;
    }
    while (second < toSecond) {
        ++second;
        // The second that each span leaves as `second` enters it.
        for (std::size_t s = 0; s < FlowSpansSeconds.size(); ++s) {
            // For the 900 s span this is the very slot that `second` is about to take, so it must
            // be subtracted before it is cleared below.
            const Bucket& leaving = ring[slotOf(second - FlowSpansSeconds[s], RingSeconds)];
            sums.bought[s] -= leaving.bought;
            sums.sold[s] -= leaving.sold;
        }
        ring[slotOf(second, RingSeconds)] = {};
    }
}

// The reference holds only until the next new asset, as the vector may then move its elements.
FlowCounters::AssetFlow& FlowCounters::flowOf(std::string_view asset) {
    for (AssetFlow& flow : assets_)
        if (flow.asset == asset)
            return flow;
    assets_.emplace_back();
    assets_.back().asset = std::string(asset);
    return assets_.back();
}

void FlowCounters::add(std::string_view asset, TakerSide side, double usd, std::int64_t nowMs) {
    if (!std::isfinite(usd) || usd <= 0)
        return;
    AssetFlow& flow = flowOf(asset);
    flow.advance(floorDiv(nowMs, 1000));
    // The cap keeps llround inside its range; an order under $0.50 rounds to 0 and adds nothing.
    const auto whole = static_cast<std::int64_t>(std::llround(std::min(usd, 1e15)));
    Bucket& bucket = flow.ring[slotOf(flow.second, RingSeconds)];
    auto& sums = side == TakerSide::Buy ? flow.sums.bought : flow.sums.sold;
    (side == TakerSide::Buy ? bucket.bought : bucket.sold) += whole;
    for (std::int64_t& sum : sums)
        sum += whole;
}

Flow FlowCounters::flow(std::string_view asset, std::int64_t nowMs) {
    for (AssetFlow& flow : assets_)
        if (flow.asset == asset) {
            flow.advance(floorDiv(nowMs, 1000));
            return flow.sums;
        }
    // An asset never added reads as zeros and gets no entry.
    return {};
}

std::vector<std::string> FlowCounters::assets() const {
    std::vector<std::string> out;
    out.reserve(assets_.size());
    for (const AssetFlow& flow : assets_)
        out.push_back(flow.asset);
    return out;
}

} // namespace tw::radar
