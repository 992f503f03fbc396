/*
 * Feeds orders and whale windows into the chart data and notes the price around each window.
 * Opening a window stores its price, and closing it queues a context that still lacks the later
 * price. The first order or tick at or past the due time completes that context and hands it to
 * contextChanged_.
 */
#include "ChartFeed.h"

namespace tw {

void ChartFeed::takerOrder(const TakerOrder& order, bool whale, std::int64_t nowMs) {
    data_.addTrade(order, nowMs);
    if (whale)
        data_.addWhale(order, nowMs);
    if (!pending_.empty() && nowMs >= pending_.front().dueMs)
        settle(nowMs);
}

void ChartFeed::tick(std::int64_t nowMs) {
    if (!pending_.empty() && nowMs >= pending_.front().dueMs)
        settle(nowMs);
}

void ChartFeed::windowOpened(std::int64_t nowMs) {
    data_.windowOpened(nowMs);
    openMs_ = data_.windows().back().openMs;
    openPrice_ = data_.prices().lastPrice();
}

ChartFeed::Closed ChartFeed::windowClosed(std::int64_t nowMs, std::string_view word,
                                          std::uint64_t bought, std::uint64_t sold) {
    data_.windowClosed(nowMs, word, bought, sold);
    const std::int64_t windowMs = data_.windows().back().openMs;
    chart::PriceContext context;
    // The opening price is used only if it belongs to the window now closing; otherwise atOpen
    // stays unset.
    if (windowMs == openMs_)
        context.atOpen = openPrice_;
    context.atSummary = data_.prices().lastPrice();
    pending_.push_back({windowMs, nowMs + chart::ContextAfterMs, context});
    return {windowMs, context};
}

void ChartFeed::settle(std::int64_t nowMs) {
    while (!pending_.empty() && nowMs >= pending_.front().dueMs) {
        // Taken off the queue before the callback runs, so the callback never finds this entry
        // still waiting.
        Pending done = std::move(pending_.front());
        pending_.pop_front();
        // Asks for the price at the due time, not at nowMs, so a late tick does not shift it.
        done.context.minuteAfter = data_.prices().priceAt(done.dueMs);
        if (contextChanged_)
            contextChanged_(done.windowMs, done.context);
    }
}

} // namespace tw
