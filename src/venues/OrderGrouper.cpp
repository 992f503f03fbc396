#include "OrderGrouper.h"

namespace tw::venues {

namespace {

bool sameOrder(const TakerFill& a, const TakerFill& b) {
    return a.groupKey != 0 && a.groupKey == b.groupKey && a.order.side == b.order.side &&
           a.order.symbol == b.order.symbol && a.order.venue == b.order.venue;
}

} // namespace

void OrderGrouper::add(const TakerFill& fill, std::vector<TakerOrder>& done) {
    if (pending_ && sameOrder(*pending_, fill)) {
        TakerOrder& order = pending_->order;
        order.usd += fill.order.usd;
        order.size += fill.order.size;
        order.fills += fill.order.fills;
        order.price = fill.order.price;
        if (fill.order.timeMs != 0)
            order.timeMs = fill.order.timeMs;
        return;
    }
    flush(done);
    if (fill.groupKey == 0)
        done.push_back(fill.order);
    else
        pending_ = fill;
}

void OrderGrouper::flush(std::vector<TakerOrder>& done) {
    if (!pending_)
        return;
    done.push_back(std::move(pending_->order));
    pending_.reset();
}

} // namespace tw::venues
