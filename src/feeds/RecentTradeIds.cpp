// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecentTradeIds.h"

#include <algorithm>

namespace tw {

// Only reads the window, so the caller has to call add() once it has really handed the trade on. A
// market without an entry yet has handed nothing on.
bool RecentTradeIds::handedOn(std::string_view market, std::uint64_t id) const {
    const auto m = std::ranges::find(markets_, market, &Market::symbol);
    if (m == markets_.end() || id > m->newest)
        return false;
    const std::uint64_t behind = m->newest - id;
    // With newest 5000, id 4990 reads bit 10; id 3976 is 1024 behind, past the last bit, and
    // counts as handed on.
    return behind >= Span || m->seen[behind];
}

void RecentTradeIds::add(std::string_view market, std::uint64_t id) {
    const auto m = std::ranges::find(markets_, market, &Market::symbol);
    if (m == markets_.end()) {
        // What came before the first trade we saw was never ours to hand on.
        Market& added = markets_.emplace_back(Market{std::string(market), id, {}});
        added.seen.set();
        return;
    }
    if (id > m->newest) {
        const std::uint64_t ahead = id - m->newest;
        // From newest 100 to 103 the bit of 100 moves to 3, and 101 and 102 stay clear as holes.
        if (ahead >= Span)
            m->seen.reset();
        else
            m->seen <<= ahead;
        m->newest = id;
        m->seen.set(0);
    } else if (m->newest - id < Span) {
        m->seen.set(m->newest - id);
    }
}

} // namespace tw
