// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChartData.h"
#include "ChartHistory.h"
#include "Liquidation.h"
#include "PriceContext.h"
#include "TakerOrder.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>

namespace tw {

// The chart as an output of the trade path: every taker order moves the
// price, whale orders become bubbles, whale windows become spans; and of the
// liquidation path: each liquidation shown becomes a marker. It also
// follows each window's price context until one minute after its summary.
// No widgets: the window draws what it holds.
class ChartFeed {
public:
    // A window's context is complete, one minute after its summary.
    using ContextChanged =
        std::function<void(std::int64_t windowMs, const chart::PriceContext& context)>;
    void setContextChanged(ContextChanged changed) { contextChanged_ = std::move(changed); }

    // Keeps the price by the second, the whales, the liquidations and the
    // windows in the store from now on, after filling the chart with the
    // store's last hour of prices and last day of the rest.
    void attachStore(history::ChartHistory* store, std::int64_t nowMs);
    // Writes the second being filled and stops writing (before the store closes).
    void detachStore();

    // priceShown: the order's market is the one whose price shows; the
    // chart follows it when that changes.
    void takerOrder(const TakerOrder& order, bool whale, std::int64_t nowMs,
                    bool priceShown = true);
    void liquidation(const Liquidation& liquidation, std::int64_t nowMs);
    void windowOpened(std::int64_t nowMs);
    // The window's open time, which names it, and its context so far.
    struct Closed {
        std::int64_t windowMs = 0;
        chart::PriceContext context;
    };
    // eventId: the stored summary row, 0 when it was not stored.
    Closed windowClosed(std::int64_t nowMs, std::string_view word, std::uint64_t bought,
                        std::uint64_t sold, qint64 eventId = 0);
    // Settles contexts whose minute has passed even without a trade.
    void tick(std::int64_t nowMs);

    chart::ChartData& data() { return data_; }
    const chart::ChartData& data() const { return data_; }

    // The window a click in the event list asked to see.
    std::optional<std::int64_t> highlighted;
    int rangeMinutes = 15;

private:
    struct Pending {
        std::int64_t windowMs = 0;
        qint64 eventId = 0;
        std::int64_t dueMs = 0;
        chart::PriceContext context;
    };
    void settle(std::int64_t nowMs);
    void keepSecond(double price, std::int64_t nowMs);
    void restore(std::int64_t nowMs);

    // The second being filled, written when the next one begins.
    struct OpenSecond {
        std::int64_t second = -1;
        history::ChartHistory::Second prices;
    };
    OpenSecond second_;
    history::ChartHistory* store_ = nullptr;
    std::int64_t prunedMs_ = 0;

    chart::ChartData data_;
    std::optional<double> openPrice_;
    std::int64_t openMs_ = 0;
    std::deque<Pending> pending_; // oldest first; at most a window a minute
    ContextChanged contextChanged_;
};

} // namespace tw
