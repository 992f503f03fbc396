// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChartFeed.h"

#include <algorithm>

namespace tw {

namespace {

// Passes live orders, liquidations and windows on to the chart data and, while a store is
// attached, writes them there too. Attaching a store first prunes it and then fills the chart from
// it, so it belongs before live data. Prices are gathered into one open second, which is written
// when a trade of another second arrives or the store is detached. Each closed window waits in a
// queue for its price one minute later, and both trades and ticks settle what is due.
constexpr std::int64_t PruneEveryMs = 60 * 60 * 1000;
constexpr std::int64_t ChartReachMs = 60 * 60 * 1000; // the longest range shown

QString fromStd(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

void ChartFeed::attachStore(history::ChartHistory* store, std::int64_t nowMs) {
    store_ = store;
    // A null store leaves the feed running on the chart data alone.
    if (!store_)
        return;
    store_->prune(nowMs);
    prunedMs_ = nowMs;
    restore(nowMs);
}

void ChartFeed::detachStore() {
    // Second -1 means no trade has been gathered, so there is nothing to write.
    if (store_ && second_.second >= 0)
        store_->addSecond(fromStd(data_.priceMarket()), second_.prices);
    second_ = {};
    store_ = nullptr;
}

void ChartFeed::restore(std::int64_t nowMs) {
    const QString market = fromStd(data_.priceMarket());
    // The store counts in seconds and the series in milliseconds, so second 90 becomes a bucket at
    // 90000. Only the market drawn is read, since the series holds one market.
    store_->forEachSecond(market, nowMs - ChartReachMs, [this](const auto& s) {
        data_.prices().addRange(s.second * 1000, s.low, s.high, s.open, s.close);
    });
    store_->forEachWhale(nowMs - history::ChartHistory::KeptMs, [this](const auto& w) {
        chart::WhaleMark mark;
        mark.timeMs = w.timeMs;
        mark.price = w.price;
        mark.usd = w.usd;
        mark.side = w.buy ? TakerSide::Buy : TakerSide::Sell;
        mark.fills = w.fills;
        data_.restoreWhale(mark, w.market.toStdString());
    });
    store_->forEachLiquidation(nowMs - history::ChartHistory::KeptMs, [this](const auto& l) {
        chart::LiquidationMark mark;
        mark.timeMs = l.timeMs;
        mark.price = l.price;
        mark.usd = l.usd;
        mark.side = l.longs ? LiquidatedSide::Long : LiquidatedSide::Short;
        data_.restoreLiquidation(mark, l.market.toStdString());
    });
    store_->forEachWindow(nowMs - history::ChartHistory::KeptMs, [this](const auto& w) {
        data_.restoreWindow({w.openMs, w.closeMs, w.word.toStdString(), w.bought, w.sold});
    });
}

// Needs an attached store. Prices 10, 12 and 9 within second 5 give open 10, high 12, low 9 and
// close 9, and the first trade of second 6 writes them out.
void ChartFeed::keepSecond(double price, std::int64_t nowMs) {
    const std::int64_t second = nowMs / 1000;
    auto& p = second_.prices;
    if (second == second_.second) {
        p.low = std::min(p.low, price);
        p.high = std::max(p.high, price);
        p.close = price;
        return;
    }
    if (second_.second >= 0)
        store_->addSecond(fromStd(data_.priceMarket()), p);
    // The first price of a second is its low, high, open and close at once, so later prices only
    // have to widen it.
    second_.second = second;
    p = {second, price, price, price, price};
}

void ChartFeed::takerOrder(const TakerOrder& order, bool whale, std::int64_t nowMs,
                           bool priceShown) {
    // Orders without a positive price are kept out here, because addTrade refuses them too and
    // that refusal would be taken for a change of market.
    if (priceShown && order.price > 0) {
        if (!data_.addTrade(order, nowMs)) {
            second_ = {}; // another market's second is not this one's
            data_.setPriceMarket(chart::ChartData::marketKey(order));
            // The series is now empty and the market matches this order, so the second attempt is
            // accepted.
            data_.addTrade(order, nowMs);
        }
        if (store_)
            keepSecond(order.price, nowMs);
    }
    if (whale) {
        data_.addWhale(order, nowMs);
        if (store_)
            store_->addWhale({nowMs, fromStd(chart::ChartData::marketKey(order)),
                              order.side == TakerSide::Buy, order.usd, order.price, order.fills});
    }
    // Comes after addTrade, so that a trade dated exactly at the due time still counts for the
    // context.
    if (!pending_.empty() && nowMs >= pending_.front().dueMs)
        settle(nowMs);
}

void ChartFeed::liquidation(const Liquidation& liquidation, std::int64_t nowMs) {
    // Dated on arrival, as the trades are: the venues' clocks are not this one.
    data_.addLiquidation(liquidation, nowMs);
    if (store_)
        store_->addLiquidation({nowMs, fromStd(liquidation.venue + ':' + liquidation.symbol),
                                liquidation.side == LiquidatedSide::Long, liquidation.usd,
                                liquidation.price});
}

void ChartFeed::tick(std::int64_t nowMs) {
    if (!pending_.empty() && nowMs >= pending_.front().dueMs)
        settle(nowMs);
    // Pruning depends on ticks, and at least an hour passes between two runs.
    if (store_ && nowMs - prunedMs_ >= PruneEveryMs) {
        store_->prune(nowMs);
        prunedMs_ = nowMs;
    }
}

void ChartFeed::windowOpened(std::int64_t nowMs) {
    data_.windowOpened(nowMs);
    // Read back from the ring instead of using nowMs, because an opening while a window is already
    // open keeps the earlier time.
    openMs_ = data_.windows().back().openMs;
    openPrice_ = data_.prices().lastPrice();
}

ChartFeed::Closed ChartFeed::windowClosed(std::int64_t nowMs, std::string_view word,
                                          std::uint64_t bought, std::uint64_t sold,
                                          qint64 eventId) {
    // Has to come first: it adds a span when none is open, so back() below is the window just
    // closed.
    data_.windowClosed(nowMs, word, bought, sold);
    const std::int64_t windowMs = data_.windows().back().openMs;
    chart::PriceContext context;
    // A span made by the closing itself carries another open time, so its price at open stays
    // unknown instead of coming from an earlier window.
    if (windowMs == openMs_)
        context.atOpen = openPrice_;
    context.atSummary = data_.prices().lastPrice();
    // A window closed at 120000 is due at 180000. Appending keeps the queue in due order, which is
    // why looking at the front is enough.
    pending_.push_back({windowMs, eventId, nowMs + chart::ContextAfterMs, context});
    // Without an event id there is no summary row to attach the window to. The price one minute
    // after is left empty here and filled in by settle.
    if (store_ && eventId != 0)
        store_->addWindow({eventId, windowMs, data_.windows().back().closeMs,
                           QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size())),
                           bought, sold, context.atOpen, context.atSummary, std::nullopt});
    return {windowMs, context};
}

void ChartFeed::settle(std::int64_t nowMs) {
    while (!pending_.empty() && nowMs >= pending_.front().dueMs) {
        Pending done = std::move(pending_.front());
        // Removed before the callback runs, so code that calls back into the feed does not meet
        // the same entry again.
        pending_.pop_front();
        // Asks for the price at the due time, not the latest one, so settling late does not shift
        // the answer. It stays empty when the series does not reach back that far, and the
        // callback still runs.
        done.context.minuteAfter = data_.prices().priceAt(done.dueMs);
        if (store_ && done.eventId != 0 && done.context.minuteAfter)
            store_->setPriceAfter(done.eventId, *done.context.minuteAfter);
        if (contextChanged_)
            contextChanged_(done.windowMs, done.context);
    }
}

} // namespace tw
