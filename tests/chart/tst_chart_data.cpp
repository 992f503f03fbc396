// SPDX-License-Identifier: GPL-3.0-or-later
// The chart's data: a fixed budget whatever the run length, the price of
// the chosen market only, late prices, and whale windows as they open and close.

#include "ChartData.h"

#include <QTest>

using namespace tw;
using namespace tw::chart;

namespace {

// Lies on a bucket boundary, which the budget check relies on when it counts bucket starts back
// from T0 + day.
constexpr std::int64_t T0 = 1'700'000'000'000;

// The size is a fixed 1e6 USD and the side stays at its default, since these tests look at venue,
// symbol, price and time.
TakerOrder order(const char* venue, const char* symbol, double price) {
    TakerOrder o;
    o.venue = venue;
    o.symbol = symbol;
    o.price = price;
    o.usd = 1e6;
    return o;
}

} // namespace

class TestChartData : public QObject {
    Q_OBJECT
private slots:
    void budgetIsFixed() {
        ChartData data;
        // A day of a trade every 100 ms and a whale every 10 s.
        const std::int64_t day = 24LL * 3600 * 1000;
        // 864,000 trades and 8,640 whales, windows and liquidations, enough to fill each of the
        // limits checked below.
        for (std::int64_t t = 0; t < day; t += 100) {
            data.addTrade(order("bitmex", "XBTUSD", 100.0 + double(t % 1000)), T0 + t);
            if (t % 10'000 == 0) {
                data.addWhale(order("bitmex", "XBTUSD", 100.0), T0 + t);
                data.windowOpened(T0 + t);
                data.windowClosed(T0 + t + 5000, "Bullish", 1, 0);
                data.addLiquidation({"bitmex", "XBTUSD", LiquidatedSide::Long, 2e5, 100.0, 0},
                                    T0 + t);
            }
        }
        QCOMPARE(data.prices().size(), PriceSeries::Capacity);
        // The capacity is checked as well as the size, so that memory cannot grow behind a
        // constant count.
        QCOMPARE(data.prices().buckets().capacity(), PriceSeries::Capacity);
        QCOMPARE(data.whales().size(), ChartData::MaxWhales);
        QCOMPARE(data.windows().size(), ChartData::MaxWindows);
        QCOMPARE(data.liquidations().size(), ChartData::MaxLiquidations);
        QCOMPARE(data.liquidations().capacity(), ChartData::MaxLiquidations);
        // The newest hour is kept, the oldest dropped.
        QCOMPARE(data.prices().buckets().back().startMs, T0 + day - PriceSeries::BucketMs);
        QCOMPARE(data.prices().buckets()[0].startMs,
                 T0 + day - std::int64_t(PriceSeries::Capacity) * PriceSeries::BucketMs);
        // The last multiple of 10 s inside the day, so the newest entries are the ones that stay.
        QCOMPARE(data.whales().back().timeMs, T0 + day - 10'000);
        QCOMPARE(data.liquidations().back().timeMs, T0 + day - 10'000);
    }

    // A late price may widen the low or high of a bucket that exists, but neither changes its
    // close nor creates a bucket between others. Hence 20 remains the last price in all three
    // rows.
    void latePricesFoldIntoTheirBucket_data() {
        QTest::addColumn<std::int64_t>("lateMs");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("close");
        // Buckets at 0 (price 10, 11) and 1000 (price 20).
        QTest::newRow("into the newest") << std::int64_t{1100} << 5.0 << 20.0 << 20.0;
        QTest::newRow("into an older kept bucket") << std::int64_t{100} << 5.0 << 20.0 << 20.0;
        QTest::newRow("a bucket that had no trade is dropped")
            << std::int64_t{500} << 10.0 << 20.0 << 20.0;
    }
    void latePricesFoldIntoTheirBucket() {
        QFETCH(std::int64_t, lateMs);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, close);
        PriceSeries s;
        s.add(T0, 10);
        s.add(T0 + 200, 11);
        s.add(T0 + 1200, 20);
        s.add(T0 + lateMs, 5);
        double gotLow = 1e9, gotHigh = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            gotLow = std::min(gotLow, s.buckets()[i].low);
            gotHigh = std::max(gotHigh, s.buckets()[i].high);
        }
        QCOMPARE(s.size(), std::size_t{2});
        QCOMPARE(gotLow, low);
        QCOMPARE(gotHigh, high);
        QCOMPARE(*s.lastPrice(), close);
        // Nothing traded at 999 itself: the answer is the close of the last bucket before it,
        // still 11 after the late 5. Before the first bucket there is no price at all.
        QCOMPARE(*s.priceAt(T0 + 999), 11.0);
        QVERIFY(!s.priceAt(T0 - 1));
    }

    // The first trade settles the market here, as none was set; trades of other markets are then
    // ignored rather than mixed into the series. The match is on the whole name, so XBTUSDT does
    // not pass for XBTUSD.
    void priceFollowsOneMarket() {
        ChartData data;
        data.addTrade(order("bitmex", "XBTUSD", 100), T0);
        data.addTrade(order("binance", "BTCUSDT", 200), T0 + 1000);
        data.addTrade(order("bitmex", "XBTUSDT", 300), T0 + 2000); // a longer name
        data.addTrade(order("bitmex", "XBTUSD", 101), T0 + 3000);
        QCOMPARE(data.priceMarket(), std::string("bitmex:XBTUSD"));
        QCOMPARE(data.priceSymbol(), std::string("XBTUSD"));
        QCOMPARE(data.prices().size(), std::size_t{2});
        QCOMPARE(*data.prices().lastPrice(), 101.0);

        data.addWhale(order("binance", "BTCUSDT", 200), T0 + 4000);
        data.addWhale(order("bitmex", "XBTUSD", 101), T0 + 5000);
        // Numbers are given in order of first whale, not of first trade, and index markets():
        // binance gets 0 although bitmex traded first.
        QCOMPARE(data.whales()[0].market, 0);
        QCOMPARE(data.whales()[1].market, 1);
        QCOMPARE(data.markets().size(), std::size_t{2});

        const auto before = data.revision();
        // Prices of two markets must not share a series, so the switch empties it, and the raised
        // revision tells that the data changed.
        data.setPriceMarket("binance:BTCUSDT");
        QVERIFY(data.revision() > before);
        QCOMPARE(data.prices().size(), std::size_t{0});
    }

    // An open window absorbs a further open, so the count stays at one and windowClosed() ends
    // that window.
    void windowsOpenAndClose() {
        ChartData data;
        data.windowOpened(T0);
        data.windowOpened(T0 + 500); // a later whale prolongs the same window
        QCOMPARE(data.windows().size(), std::size_t{1});
        QVERIFY(data.windows().back().open());
        data.windowClosed(T0 + 11'000, "Raging Bull", 5, 1);
        QCOMPARE(data.windows().back().closeMs, T0 + 11'000);
        QCOMPARE(data.windows().back().word, std::string("Raging Bull"));
        // A summary without an open becomes a window of no length.
        data.windowClosed(T0 + 20'000, "", 0, 0);
        QCOMPARE(data.windows().size(), std::size_t{2});
        QCOMPARE(data.windows().back().openMs, T0 + 20'000);
        // Opened and closed at the same time is still closed: a length of zero must not be taken
        // for open.
        QVERIFY(!data.windows().back().open());
    }
};

QTEST_APPLESS_MAIN(TestChartData)
#include "tst_chart_data.moc"
