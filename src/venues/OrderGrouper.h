// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Folds consecutive fills of one taker order into one TakerOrder, one
// pending order per market: a fill of another market leaves it waiting, so
// a taker sweep that another market's frame interrupts stays one order. A
// fill with group key 0, or with another side or key than its market's
// pending order, completes that order. A fill of a market not followed
// touches nothing. The feed hands on what is still pending once its venue's
// window has passed since it began (and at a close).

#include "TakerFill.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tw::venues {

class OrderGrouper {
public:
    // Every market, one pending order each.
    OrderGrouper() = default;
    // Only these markets (symbols of the feed's venue): a fill of any other
    // market neither hands on nor holds up an order, and is handed on nowhere.
    explicit OrderGrouper(std::vector<std::string> symbols);

    bool follows(const TakerOrder& order) const;
    // Appends every order that `fill` completes to `done`. `nowMs` (any
    // steady clock) stamps an order that begins with this fill.
    void add(const TakerFill& fill, std::vector<TakerOrder>& done, std::int64_t nowMs = 0);
    // Hands on every pending order, in the order they began.
    void flush(std::vector<TakerOrder>& done);
    // Hands on the pending orders that began at `beganMs` or before.
    void flushBegunBy(std::int64_t beganMs, std::vector<TakerOrder>& done);
    bool pending() const { return !pending_.empty(); }
    // When the longest-waiting order began; nothing when none waits.
    std::optional<std::int64_t> oldestBeganMs() const;

private:
    struct Pending {
        TakerFill fill;
        std::int64_t beganMs = 0;
    };
    std::optional<std::vector<std::string>> followed_; // none: every market
    std::vector<Pending> pending_;                     // in the order they began
};

} // namespace tw::venues
