// SPDX-License-Identifier: GPL-3.0-or-later
// The chart feed without a window: each whale window's price context (at
// open, at the summary, one minute after) and the price kept by the second.

#include "ChartFeed.h"
#include "HistoryStore.h"

#include <QTemporaryDir>
#include <QTest>

using tw::ChartFeed;
using tw::chart::PriceContext;

namespace {

// A whole second, so that offsets below 1000 ms stay in the second T0 / 1000, from which the
// stored seconds are counted.
constexpr std::int64_t T0 = 1'700'000'000'000;

// Venue and symbol match the price market the tests set, "bitmex:XBTUSD"; an order of another
// market would not move the price.
tw::TakerOrder xbt(double price) {
    tw::TakerOrder order;
    order.venue = "bitmex";
    order.symbol = "XBTUSD";
    order.price = price;
    return order;
}

} // namespace

class TestChartFeed : public QObject {
    Q_OBJECT
private slots:
    void contextSettlesAMinuteAfterTheSummary_data() {
        QTest::addColumn<bool>("byTrade"); // settled by a trade, or by the clock
        QTest::newRow("by the next trade") << true;
        QTest::newRow("by the clock in a quiet market") << false;
    }
    // The window opens at +1 s and its summary comes at +12 s, so its minute ends at +72 s. The
    // price at the summary is the latest one traded, 120 from +5 s. The price a minute after is
    // 125 from +71.999 s: the 90 traded at +80 s ends the wait but comes too late to count.
    void contextSettlesAMinuteAfterTheSummary() {
        QFETCH(bool, byTrade);
        ChartFeed feed;
        QList<PriceContext> settled;
        // Each settling is appended, so the list's size shows how often the callback ran.
        feed.setContextChanged(
            [&](std::int64_t, const PriceContext& context) { settled << context; });
        feed.data().setPriceMarket("bitmex:XBTUSD");
        feed.takerOrder(xbt(100), false, T0);
        feed.takerOrder(xbt(110), true, T0 + 1000);
        feed.windowOpened(T0 + 1000);
        feed.takerOrder(xbt(120), false, T0 + 5000);
        const auto closed = feed.windowClosed(T0 + 12'000, "Bullish", 5, 1);
        // The window is identified by its opening time, not by the time of the summary.
        QCOMPARE(closed.windowMs, T0 + 1000);
        QCOMPARE(closed.context.atOpen, std::optional<double>(110));
        QCOMPARE(closed.context.atSummary, std::optional<double>(120));
        QVERIFY(!closed.context.minuteAfter);

        feed.takerOrder(xbt(130), false, T0 + 40'000);
        feed.takerOrder(xbt(125), false, T0 + 71'999); // the last price of the minute
        QVERIFY(settled.isEmpty());
        if (byTrade)
            feed.takerOrder(xbt(90), false, T0 + 80'000);
        else
            feed.tick(T0 + 72'000);
        QCOMPARE(settled.size(), 1);
        QCOMPARE(settled.front().minuteAfter, std::optional<double>(125));
        // The change is taken from the price at open: 125 / 110 = 1.1364, hence +13.64 %.
        QVERIFY(tw::chart::contextText(settled.front())
                    .endsWith(QStringLiteral("One minute after: 125.00 (+13.64 %)")));
        feed.tick(T0 + 200'000); // settled once
        QCOMPARE(settled.size(), 1);
    }

    void priceIsKeptByTheSecond() {
        QTemporaryDir dir;
        tw::history::HistoryStore store;
        QVERIFY(!store.open(dir.filePath("h.sqlite")));
        tw::history::ChartHistory chart(store);
        {
            ChartFeed feed;
            feed.data().setPriceMarket("bitmex:XBTUSD");
            feed.attachStore(&chart, T0);
            // Six trades in three seconds. Second 0 gets 10, 12 and 9, which is stored as low 9,
            // high 12, open 10, close 9.
            for (const auto& [ms, price] : {std::pair{0, 10.0},
                                            {300, 12.0},
                                            {900, 9.0},
                                            {1000, 11.0},
                                            {2500, 14.0},
                                            {2600, 13.0}})
                feed.takerOrder(xbt(price), false, T0 + ms);
            // At 50,000 it would stand out as the high of second 2 if it were stored under the
            // wrong market.
            tw::TakerOrder other = xbt(50'000);
            other.symbol = "ETHUSD";
            feed.takerOrder(other, false, T0 + 2700, false); // not the market shown
            // Detached before the store is read, so that the second still being filled is in it
            // too.
            feed.detachStore();
        }
        QStringList got;
        QVERIFY(chart.forEachSecond("bitmex:XBTUSD", T0, [&](const auto& s) {
            got << QStringLiteral("%1:%2-%3/%4-%5")
                       .arg(s.second - T0 / 1000)
                       .arg(s.low)
                       .arg(s.high)
                       .arg(s.open)
                       .arg(s.close);
        }));
        QCOMPARE(got.join(u' '), QStringLiteral("0:9-12/10-9 1:11-11/11-11 2:13-14/14-13"));

        ChartFeed restarted; // the chart is full again
        restarted.data().setPriceMarket("bitmex:XBTUSD");
        // The market is set first, so the stored seconds of that market can be loaded on
        // attaching: three points, the last at 13.
        restarted.attachStore(&chart, T0 + 10'000);
        QCOMPARE(restarted.data().prices().size(), std::size_t{3});
        QCOMPARE(*restarted.data().prices().lastPrice(), 13.0);
    }

    // A liquidation is dated on arrival, kept, and back after a restart.
    void liquidationsAreKept() {
        QTemporaryDir dir;
        tw::history::HistoryStore store;
        QVERIFY(!store.open(dir.filePath("h.sqlite")));
        tw::history::ChartHistory chart(store);
        // After venue and symbol come side, USD, price and time. The time of 42 must not survive;
        // the feed dates the liquidation by the arrival time it is handed, T0 + 500.
        const tw::Liquidation forced{"binance", "BTCUSDT", tw::LiquidatedSide::Short,
                                     3e5,       64'000,    42};
        {
            ChartFeed feed;
            feed.attachStore(&chart, T0);
            feed.liquidation(forced, T0 + 500);
            QCOMPARE(feed.data().liquidations().size(), std::size_t{1});
            QCOMPARE(feed.data().liquidations().back().timeMs, T0 + 500);
            feed.detachStore();
        }
        ChartFeed restarted;
        restarted.attachStore(&chart, T0 + 10'000);
        const auto& kept = restarted.data().liquidations();
        QCOMPARE(kept.size(), std::size_t{1});
        QCOMPARE(kept.back().timeMs, T0 + 500);
        QCOMPARE(kept.back().side, tw::LiquidatedSide::Short);
        QCOMPARE(kept.back().usd, 3e5);
        QCOMPARE(kept.back().price, 64'000.0);
        // The market number is an index into markets(), so it is resolved to the name before
        // comparing.
        QCOMPARE(restarted.data().markets().at(std::size_t(kept.back().market)),
                 std::string("binance:BTCUSDT"));
    }
};

// Runs with a core application object, without a window system.
QTEST_GUILESS_MAIN(TestChartFeed)
#include "tst_chart_feed.moc"
