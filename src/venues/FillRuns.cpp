// SPDX-License-Identifier: GPL-3.0-or-later
#include "FillRuns.h"

#include <algorithm>
#include <limits>

namespace tw::venues {

// Gives a fill its market's current run key, or a fresh one when number, time or side breaks the
// run. Fills must be passed in arrival order, since just the last one per market is kept.
std::uint64_t FillRuns::key(std::string_view symbol, std::int64_t number, std::int64_t timeMs,
                            TakerSide side) {
    // Every run its own key: a count of the runs begun.
    const auto fresh = [this] {
        if (++begun_ == 0)
            ++begun_;
        return begun_;
    };
    auto it = std::find_if(markets_.begin(), markets_.end(),
                           [symbol](const Last& last) { return last.symbol == symbol; });
    if (it == markets_.end()) {
        // The counter is not reset, so runs begun after this still get new keys.
        if (markets_.size() >= MaxMarkets)
            markets_.clear();
        markets_.push_back({std::string(symbol), number, timeMs, side, fresh()});
        return markets_.back().key;
    }
    // The first test keeps the + 1 from overflowing.
    const bool continues = it->number < std::numeric_limits<std::int64_t>::max() &&
                           number == it->number + 1 && timeMs == it->timeMs && side == it->side;
    if (!continues)
        it->key = fresh();
    it->number = number;
    it->timeMs = timeMs;
    it->side = side;
    return it->key;
}

} // namespace tw::venues
