#include "FillRuns.h"

#include <algorithm>
#include <limits>

namespace tw::venues {

std::uint64_t FillRuns::key(std::string_view symbol, std::int64_t number, std::int64_t timeMs,
                            TakerSide side) {
    // The run is named after its first number; numbers below 0 are none a
    // venue sends, and still give a key.
    const auto own = static_cast<std::uint64_t>(number) + 1;
    const std::uint64_t fresh = own != 0 ? own : 1;
    auto it = std::find_if(markets_.begin(), markets_.end(),
                           [symbol](const Last& last) { return last.symbol == symbol; });
    if (it == markets_.end()) {
        if (markets_.size() >= MaxMarkets)
            markets_.clear();
        markets_.push_back({std::string(symbol), number, timeMs, side, fresh});
        return fresh;
    }
    const bool continues = it->number < std::numeric_limits<std::int64_t>::max() &&
                           number == it->number + 1 && timeMs == it->timeMs && side == it->side;
    it->key = continues ? it->key : fresh;
    it->number = number;
    it->timeMs = timeMs;
    it->side = side;
    return it->key;
}

} // namespace tw::venues
