#pragma once

// Folds consecutive fills of one taker order into one TakerOrder, one
// pending order per market: a fill of another market leaves it waiting, so
// a taker sweep that another market's frame interrupts stays one order. A
// fill with group key 0, or with another side or key than its market's
// pending order, completes that order. The feed flushes what is still
// pending a few milliseconds after it began (and at a close), so an alert
// waits for no later message.

#include "TakerFill.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tw::venues {

class OrderGrouper {
public:
    // At most `markets` orders wait at once; a fill of one market more hands
    // on the order that began first.
    explicit OrderGrouper(std::size_t markets = 1);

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
    std::size_t capacity_;
    std::vector<Pending> pending_; // in the order they began
};

} // namespace tw::venues
