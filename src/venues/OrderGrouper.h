#pragma once

// Folds consecutive fills of one taker order into one TakerOrder. A fill
// with group key 0, or with another market, side or key than the pending
// order, completes what is pending. The feed calls flush() once a read from
// the socket has been handled (and on a short timer), so an alert waits for
// no later message.

#include "TakerFill.h"

#include <optional>
#include <vector>

namespace tw::venues {

class OrderGrouper {
public:
    // Appends every order that `fill` completes to `done`.
    void add(const TakerFill& fill, std::vector<TakerOrder>& done);
    void flush(std::vector<TakerOrder>& done);
    bool pending() const { return pending_.has_value(); }

private:
    std::optional<TakerFill> pending_;
};

} // namespace tw::venues
