// SPDX-License-Identifier: GPL-3.0-or-later
#include "OrderGrouper.h"

#include <algorithm>

namespace tw::venues {

namespace {

// Keeps at most one unfinished order per market in pending_ and adds matching fills to it. add
// hands that order on when a fill that does not match arrives for its market; flush and
// flushBegunBy hand on those still waiting. New orders go to the back, so the list stays sorted by
// start time only while callers pass nowMs values that never go back.
bool sameMarket(const TakerOrder& a, const TakerOrder& b) {
    return a.symbol == b.symbol && a.venue == b.venue;
}

bool sameOrder(const TakerFill& a, const TakerFill& b) {
    return a.groupKey != 0 && a.groupKey == b.groupKey && a.order.side == b.order.side;
}

} // namespace

// An empty list follows no market at all, unlike the default constructor, which follows every one.
OrderGrouper::OrderGrouper(std::vector<std::string> symbols) : followed_(std::move(symbols)) {
    pending_.reserve(followed_->size());
}

bool OrderGrouper::follows(const TakerOrder& order) const {
    return !followed_ ||
           std::find(followed_->begin(), followed_->end(), order.symbol) != followed_->end();
}

void OrderGrouper::add(const TakerFill& fill, std::vector<TakerOrder>& done, std::int64_t nowMs) {
    // Its orders count nowhere; it must not complete or hold up one that does.
    if (!follows(fill.order))
        return;
    const auto market = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) {
        return sameMarket(p.fill.order, fill.order);
    });
    if (market != pending_.end()) {
        if (sameOrder(market->fill, fill)) {
            TakerOrder& order = market->fill.order;
            order.usd += fill.order.usd;
            order.size += fill.order.size;
            order.fills += fill.order.fills;
            // Fills at 100 and then 101 leave the order at 101: the last price, not an average.
            order.price = fill.order.price;
            if (fill.order.timeMs != 0)
                order.timeMs = fill.order.timeMs;
            return;
        }
        // The older order goes out before a key 0 fill is appended below, so `done` keeps the
        // market's orders in sequence.
        done.push_back(std::move(market->fill.order));
        pending_.erase(market);
    }
    if (fill.groupKey == 0) {
        done.push_back(fill.order);
        return;
    }
    pending_.push_back({fill, nowMs});
}

void OrderGrouper::flush(std::vector<TakerOrder>& done) {
    for (Pending& p : pending_)
        done.push_back(std::move(p.fill.order));
    pending_.clear();
}

void OrderGrouper::flushBegunBy(std::int64_t beganMs, std::vector<TakerOrder>& done) {
    // Oldest first: the due ones lead.
    std::size_t due = 0;
    // With orders begun at 100, 140 and 200 and a limit of 150, two are handed on and the loop
    // stops at the third.
    while (due < pending_.size() && pending_[due].beganMs <= beganMs)
        done.push_back(std::move(pending_[due++].fill.order));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(due));
}

std::optional<std::int64_t> OrderGrouper::oldestBeganMs() const {
    if (pending_.empty())
        return std::nullopt;
    return pending_.front().beganMs;
}

} // namespace tw::venues
