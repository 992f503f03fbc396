// SPDX-License-Identifier: GPL-3.0-or-later
// The mapping from chart data to pixels: the per-column reduction, bubble
// and liquidation marker size, position and shape, round axis steps, the
// placement of whale windows and the range that shows a chosen one.

#include "AxisSteps.h"
#include "ChartData.h"
#include "ColumnReduction.h"
#include "SceneBuilder.h"

#include <QLocale>
#include <QTest>
#include <cmath>

using namespace tw;
using namespace tw::chart;

namespace {

constexpr std::int64_t T0 = 1'700'000'000'000; // a round start, in ms
constexpr std::int64_t Minute = 60'000;

// Times are offsets, so the tables read in small numbers; seriesOf() adds T0.
struct Trade {
    std::int64_t ms; // after T0
    double price;
};
using Trades = QList<Trade>;

// Trades are added in list order, so the list decides which price opens and which closes a column.
PriceSeries seriesOf(const Trades& trades) {
    PriceSeries s;
    for (const Trade& t : trades)
        s.add(T0 + t.ms, t.price);
    return s;
}

// The USD size sets a marker's radius; orders fed as mere price trades leave it at 0.
TakerOrder order(double price, double usd = 0, TakerSide side = TakerSide::Buy) {
    TakerOrder o;
    o.venue = "bitmex";
    o.symbol = "XBTUSD";
    o.price = price;
    o.usd = usd;
    o.side = side;
    return o;
}

// The default venue makes it belong to the market the tests draw; another venue makes it a foreign
// market.
Liquidation liquidation(double price, double usd, LiquidatedSide side,
                        const char* venue = "bitmex") {
    Liquidation l;
    l.venue = venue;
    l.symbol = "XBTUSD";
    l.price = price;
    l.usd = usd;
    l.side = side;
    return l;
}

// Ten minutes up to T0 + 10 min.
SceneRequest request(const QRectF& plot) {
    SceneRequest r;
    r.plot = plot;
    r.endMs = T0 + 10 * Minute;
    r.rangeMs = 10 * Minute;
    return r;
}

} // namespace

// Needed for a list of trades to be the type of a data column.
Q_DECLARE_METATYPE(Trades)

class TestChartGeometry : public QObject {
    Q_OBJECT
private slots:
    // Separators in the compared texts must not depend on the machine's locale.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // Ten minutes over 600 columns: one column per second.
    void reduction_data() {
        QTest::addColumn<Trades>("trades");
        QTest::addColumn<QString>("expected"); // column:low-high/open-close, '+' joined

        QTest::newRow("one trade") << Trades{{30'500, 100.0}} << "30:100-100/100-100";
        Trades burst;
        // i * 4 / 5 is integer division and spreads the trades over 0 to 399 ms. Prices run from
        // 97 to 103 starting at 97, and the extra trade at 101 comes last, which gives
        // 45:97-103/97-101.
        for (int i = 0; i < 500; ++i) // 500 trades within 400 ms
            burst.append({45'000 + i * 4 / 5, 100.0 + (i % 7) - 3});
        burst.append({45'399, 101.0});
        QTest::newRow("a burst is one column spanning its range") << burst << "45:97-103/97-101";
        // A plus means the column is joined to the one before it. Three seconds with one trade
        // each give three columns, the later two joined.
        QTest::newRow("neighbours join") << Trades{{1000, 10.0}, {2000, 11.0}, {3500, 9.0}}
                                         << "1:10-10/10-10 +2:11-11/11-11 +3:9-9/9-9";
        QTest::newRow("a short silence joins across empty columns")
            << Trades{{1000, 10.0}, {41'000, 12.0}} << "1:10-10/10-10 +41:12-12/12-12";
        // One second past the longest silence that is still bridged, so column 62 starts a new
        // line, without a plus.
        QTest::newRow("a gap leaves the line open")
            << Trades{{1000, 10.0}, {1000 + MaxJoinGapMs + 1000, 12.0}}
            << "1:10-10/10-10 62:12-12/12-12";
        // The range is half open: 599'999 still falls in column 599, while a trade exactly at the
        // end is left out.
        QTest::newRow("outside the range is left out")
            << Trades{{-5000, 1.0}, {599'999, 2.0}, {600'000, 3.0}} << "599:2-2/2-2";
        QTest::newRow("open is the first price, close the last")
            << Trades{{5000, 7.0}, {5100, 9.0}, {5300, 6.0}, {5900, 8.0}} << "5:6-9/7-8";
    }
    void reduction() {
        QFETCH(Trades, trades);
        QFETCH(QString, expected);
        const PriceSeries series = seriesOf(trades);
        QStringList got;
        // 600 s over 600 columns makes the column number the trade's second.
        for (const PriceColumn& c : reduceColumns(series, T0, T0 + 10 * Minute, 600))
            got << QStringLiteral("%1%2:%3-%4/%5-%6")
                       .arg(c.joined ? QStringLiteral("+") : QString())
                       .arg(c.column)
                       .arg(c.low)
                       .arg(c.high)
                       .arg(c.open)
                       .arg(c.close);
        QCOMPARE(got.join(u' '), expected);
    }

    void reductionCostFollowsColumnsNotTrades() {
        // A minute of 10,000 trades a second still gives one entry per column.
        PriceSeries series;
        // Ten trades a millisecond for 60,000 ms. A column of 500 ms takes 5,000 of them, enough
        // to run through all 13 prices, so its range is 100 to 112.
        for (int i = 0; i < 600'000; ++i)
            series.add(T0 + i / 10, 100.0 + (i % 13));
        const auto columns = reduceColumns(series, T0, T0 + Minute, 120);
        QCOMPARE(columns.size(), std::size_t{120});
        QCOMPARE(columns.front().low, 100.0);
        QCOMPARE(columns.front().high, 112.0);
    }

    void bubbleArea_data() {
        QTest::addColumn<double>("usd");
        QTest::addColumn<double>("radius");
        // The area grows with the USD, so the radius goes with the square root: 10 * sqrt(4) = 20
        // and 10 * sqrt(0.25) = 5. 10,000 USD would come to a radius of 1 and is raised to the
        // smallest; 1e10 would come to 1000 and is cut to the largest.
        QTest::newRow("1 M is the reference") << 1.0e6 << 10.0;
        QTest::newRow("4 M has four times the area") << 4.0e6 << 20.0;
        QTest::newRow("250 k has a quarter") << 250.0e3 << 5.0;
        QTest::newRow("small orders keep a visible dot") << 10'000.0 << MinBubbleRadius;
        QTest::newRow("nothing") << 0.0 << MinBubbleRadius;
        QTest::newRow("huge orders stop at the largest") << 1.0e10 << MaxBubbleRadius;
    }
    void bubbleArea() {
        QFETCH(double, usd);
        QFETCH(double, radius);
        QVERIFY2(std::abs(bubbleRadius(usd) - radius) < 1e-6,
                 qPrintable(QString::number(bubbleRadius(usd))));
    }

    // The drawn prices are 100 - 8 to 200 + 8, so 116 units fill 200 px. Price 100 lies 200 * 8 /
    // 116 = 13.8 px above the bottom, at y = 206.2, and 150 lies halfway at 120. In x, 600 px
    // cover 600 s, so 5 min is 10 + 300 = 310.
    void bubblePosition_data() {
        QTest::addColumn<std::int64_t>("ms");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        // Plot 10..610 x 20..220, 10 minutes, prices 100..200 padded by 8 %.
        QTest::newRow("left edge, lowest")
            << std::int64_t{0} << 100.0 << 10.0 << 220.0 - 200.0 * 8 / 116;
        QTest::newRow("middle") << 5 * Minute << 150.0 << 310.0 << 120.0;
        QTest::newRow("right edge, highest")
            << 10 * Minute << 200.0 << 610.0 << 20.0 + 200.0 * 8 / 116;
    }
    void bubblePosition() {
        QFETCH(std::int64_t, ms);
        QFETCH(double, price);
        QFETCH(double, x);
        QFETCH(double, y);
        ChartData data;
        // These two trades fix the price range at 100 to 200. The whale's price lies within it, so
        // it does not stretch the axis the expected y is computed from.
        data.addTrade(order(100), T0 + 1000);
        data.addTrade(order(200), T0 + 2000);
        data.addWhale(order(price, 4e6, TakerSide::Sell), T0 + ms);
        const Scene scene = buildScene(data, request(QRectF(10, 20, 600, 200)));
        QCOMPARE(scene.markers.size(), std::size_t{1});
        const Marker& m = scene.markers.front();
        QCOMPARE(m.kind, MarkerKind::WhaleSell);
        QVERIFY2(std::abs(m.x - x) < 1e-6 && std::abs(m.y - y) < 1e-6,
                 qPrintable(QStringLiteral("%1,%2").arg(m.x).arg(m.y)));
        QCOMPARE(m.radius, 20.0);
        QVERIFY(m.details.contains(QStringLiteral("Sell $4,000,000.00")));
    }

    // Other markets' whales share the axis only when they trade the same asset.
    void whalesOfOtherMarkets_data() {
        QTest::addColumn<QString>("venue");
        QTest::addColumn<double>("price");
        QTest::addColumn<bool>("shown");
        // The market drawn is exempt from the band, so even 10 against a traded price of 100 is
        // shown. A foreign market's whale is compared with that price: 120 is in, 121 is out.
        QTest::newRow("the market drawn, far off") << "bitmex" << 10.0 << true;
        QTest::newRow("another venue, same asset") << "binance" << 110.0 << true;
        QTest::newRow("another venue, at the band's edge") << "binance" << 120.0 << true;
        QTest::newRow("another instrument") << "binance" << 0.5 << false;
        QTest::newRow("beyond the band") << "binance" << 121.0 << false;
    }
    void whalesOfOtherMarkets() {
        QFETCH(QString, venue);
        QFETCH(double, price);
        QFETCH(bool, shown);
        ChartData data;
        data.addTrade(order(100), T0 + 1000);
        TakerOrder whale = order(price, 2e6);
        whale.venue = venue.toStdString();
        data.addWhale(whale, T0 + 2000);
        // The rule is asked directly and through the scene, as the two must agree.
        QCOMPARE(whaleShown(data, data.whales().back()), shown);
        const Scene scene = buildScene(data, request(QRectF(0, 0, 600, 100)));
        QCOMPARE(scene.markers.size(), std::size_t(shown ? 1 : 0));
    }

    void priceSteps_data() {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("pixels");
        QTest::addColumn<double>("step");
        QTest::addColumn<QString>("ticks");
        // No two labels may be closer than 28 px. Here 377 units on 300 px need at least 377 * 28
        // / 300 = 35.2 between ticks, and the next round step is 50; on 50 px it is 211, which
        // leads to 250 and leaves one tick.
        QTest::newRow("bitcoin range")
            << 64'013.0 << 64'390.0 << 300.0 << 50.0 << "64050 64100 64150 64200 64250 64300 64350";
        QTest::newRow("2.5 steps")
            << 0.0 << 20.0 << 250.0 << 2.5 << "0 2.5 5 7.5 10 12.5 15 17.5 20";
        QTest::newRow("cents") << 1.231 << 1.298 << 100.0 << 0.02 << "1.24 1.26 1.28";
        QTest::newRow("a short axis takes a larger step")
            << 64'013.0 << 64'390.0 << 50.0 << 250.0 << "64250";
    }
    void priceSteps() {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, pixels);
        QFETCH(double, step);
        QFETCH(QString, ticks);
        const double got = priceStep(low, high, pixels, 28);
        QVERIFY2(std::abs(got - step) < step * 1e-9, qPrintable(QString::number(got)));
        QStringList texts;
        for (const double t : priceTicks(low, high, got))
            texts << QString::number(t);
        QCOMPARE(texts.join(u' '), ticks);
    }

    // The decimals are those needed to write the step exactly: 2.5 takes 1 although it is above 1,
    // and 0.0025 takes 4.
    void stepDecimalsCoverTheStep_data() {
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("decimals");
        QTest::newRow("50") << 50.0 << 0;
        QTest::newRow("2.5") << 2.5 << 1;
        QTest::newRow("0.02") << 0.02 << 2;
        QTest::newRow("0.0025") << 0.0025 << 4;
    }
    void stepDecimalsCoverTheStep() {
        QFETCH(double, step);
        QFETCH(int, decimals);
        QCOMPARE(stepDecimals(step), decimals);
    }

    void timeSteps_data() {
        QTest::addColumn<std::int64_t>("rangeMs");
        QTest::addColumn<double>("pixels");
        QTest::addColumn<std::int64_t>("offsetMs");
        QTest::addColumn<std::int64_t>("step");
        // Labels need 70 px each. 300 s on 600 px give 35 s as the least step, rounded up to a
        // minute; 60 min give 420 s, rounded up to 10 min. On 100 px, 5 min need 210 s and get a
        // step of 5 min.
        QTest::newRow("5 min on 600 px") << 5 * Minute << 600.0 << std::int64_t{0} << Minute;
        QTest::newRow("15 min on 600 px") << 15 * Minute << 600.0 << std::int64_t{0} << 2 * Minute;
        QTest::newRow("60 min on 600 px") << 60 * Minute << 600.0 << std::int64_t{0} << 10 * Minute;
        QTest::newRow("5 min on 100 px") << 5 * Minute << 100.0 << std::int64_t{0} << 5 * Minute;
        QTest::newRow("1 min on 600 px, seconds")
            << Minute << 600.0 << std::int64_t{0} << std::int64_t{10'000};
        // Half-hour zones round on their own clock.
        QTest::newRow("60 min at UTC+5:30") << 60 * Minute << 600.0 << 330 * Minute << 10 * Minute;
    }
    void timeSteps() {
        QFETCH(std::int64_t, rangeMs);
        QFETCH(double, pixels);
        QFETCH(std::int64_t, offsetMs);
        QFETCH(std::int64_t, step);
        // Ticks laid out from the start itself, instead of from the clock, would fail the
        // remainder check below.
        const std::int64_t start = T0 + 7'000; // not round
        const std::int64_t end = start + rangeMs;
        const std::int64_t got = timeStep(start, end, pixels, 70);
        QCOMPARE(got, step);
        const auto ticks = timeTicks(start, end, got, offsetMs);
        QVERIFY(!ticks.empty());
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            QCOMPARE((ticks[i] + offsetMs) % step, std::int64_t{0});
            QVERIFY(ticks[i] >= start && ticks[i] <= end);
        }
        // With the first tick less than a step after the start, none is missing at the left edge.
        QVERIFY(ticks.front() - start < step);
    }

    void spanPlacement_data() {
        QTest::addColumn<std::int64_t>("openMs");
        QTest::addColumn<std::int64_t>("closeMs"); // 0: open
        QTest::addColumn<bool>("shown");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        // Plot 100..700 over ten minutes from T0: 1 px per second.
        QTest::newRow("inside") << T0 + 60'000 << T0 + 71'000 << true << 160.0 << 171.0;
        QTest::newRow("cut at the left edge") << T0 - 5'000 << T0 + 6'000 << true << 100.0 << 106.0;
        // A close of 0 means the window is still open, and its right edge is the end of the view.
        QTest::newRow("open window reaches now")
            << T0 + 590'000 << std::int64_t{0} << true << 690.0 << 700.0;
        QTest::newRow("ended before the range") << T0 - 60'000 << T0 - 1 << false << 0.0 << 0.0;
        // 300 to 300.5 s is half a pixel wide. It is widened to 2 px about its middle, 400.25,
        // giving 399.25 to 401.25.
        QTest::newRow("a one-tick window is widened")
            << T0 + 300'000 << T0 + 300'500 << true << 399.25 << 401.25;
        // The widening about 100 would reach 99, left of the plot, and is cut there, so 1 px
        // remains.
        QTest::newRow("widened but kept inside") << T0 << T0 << true << 100.0 << 101.0;
    }
    void spanPlacement() {
        QFETCH(std::int64_t, openMs);
        QFETCH(std::int64_t, closeMs);
        QFETCH(bool, shown);
        QFETCH(double, left);
        QFETCH(double, right);
        Viewport view;
        view.plot = QRectF(100, 0, 600, 100);
        view.startMs = T0;
        view.endMs = T0 + 10 * Minute;
        const auto placed = placeSpan(view, openMs, closeMs);
        QCOMPARE(placed.has_value(), shown);
        // Left and right of a row without a placed span carry no expectation.
        if (!placed)
            return;
        QVERIFY2(std::abs(placed->left - left) < 1e-6 && std::abs(placed->right - right) < 1e-6,
                 qPrintable(QStringLiteral("%1..%2").arg(placed->left).arg(placed->right)));
    }

    void sceneSpansCarryWordSideAndHighlight() {
        ChartData data;
        data.addTrade(order(100), T0 + 1000);
        data.windowOpened(T0 + 60'000);
        // The amounts are bought, then sold, and the larger side gives the colour.
        data.windowClosed(T0 + 75'000, "Bullish", 500'000, 100'000);
        data.windowOpened(T0 + 120'000);
        data.windowClosed(T0 + 130'000, "Bearish", 1, 9);
        data.windowOpened(T0 + 200'000); // still open
        // The local variable hides the function of the same name within its own initializer, hence
        // the leading ::.
        SceneRequest request = ::request(QRectF(0, 0, 600, 100));
        // A window is chosen by its opening time.
        request.highlightedWindow = T0 + 120'000;
        const Scene scene = buildScene(data, request);
        QCOMPARE(scene.spans.size(), std::size_t{3});
        QCOMPARE(scene.spans[0].word, QStringLiteral("Bullish"));
        QCOMPARE(scene.spans[0].colour, clBuyers);
        QVERIFY(!scene.spans[0].highlighted);
        QCOMPARE(scene.spans[1].colour, clSellers);
        QVERIFY(scene.spans[1].highlighted);
        QVERIFY(scene.spans[2].word.isEmpty());
        QCOMPARE(scene.spans[2].right, 600.0);
        QVERIFY(scene.spans[0].details.contains(QStringLiteral("Contracts bought 500,000.00")));
    }

    // Steady scenes, for the kept image: the plot on device pixels, one column
    // per device pixel, the time axis moving by whole columns and a price
    // axis that stays while the price moves within its steps.
    void steadySteps_data() {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QRectF>("plot");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("laterMs");
        QTest::newRow("ratio 1, fractional plot")
            << 1.0 << QRectF(4.3, 17.6, 551.7, 203.2) << 5 << 250;
        QTest::newRow("ratio 2, an hour") << 2.0 << QRectF(4, 18, 840.25, 300) << 60 << 9'000;
        QTest::newRow("ratio 1.5, fifteen minutes")
            << 1.5 << QRectF(4.1, 18.2, 600.5, 200.9) << 15 << 1'000;
    }
    void steadySteps() {
        QFETCH(double, ratio);
        QFETCH(QRectF, plot);
        QFETCH(int, minutes);
        QFETCH(int, laterMs);
        ChartData data;
        for (std::int64_t t = 0; t < minutes * Minute; t += 700)
            data.addTrade(order(64'100 + double(t % 9'000) / 100), T0 + t);
        SceneRequest r;
        r.plot = plot;
        r.endMs = T0 + minutes * Minute + 123;
        r.rangeMs = minutes * Minute;
        r.devicePixelRatio = ratio;
        r.steady = true;
        const Scene first = buildScene(data, r);
        const QRectF& p = first.view.plot;
        // Snapped inwards, as a plot rounded outwards would leave the area it was given.
        QVERIFY(plot.contains(p));
        for (const double edge : {p.left(), p.top(), p.right(), p.bottom()})
            QVERIFY2(std::abs(edge * ratio - std::round(edge * ratio)) < 1e-9,
                     qPrintable(QString::number(edge)));
        const std::int64_t columns = std::llround(p.width() * ratio);
        const std::int64_t span = first.view.endMs - first.view.startMs;
        // A column covers a whole number of milliseconds, so the asked range is met only
        // approximately. In the ratio 2 row a plot 840 wide has 1,680 columns; 3,600,000 / 1,680 =
        // 2142.9 becomes 2,143 ms, and the span 3,600,240.
        QCOMPARE(span % columns, std::int64_t{0});
        const std::int64_t columnMs = span / columns;
        // The end sits on a multiple of the column's duration and is rounded up, so that the asked
        // end is inside the view. The grid does not depend on when the scene is built, which lets
        // a kept image be shifted by whole columns.
        QCOMPARE(first.view.endMs % columnMs, std::int64_t{0});
        QVERIFY(first.view.endMs >= r.endMs && first.view.endMs - r.endMs < columnMs);
        // Rounding a column's duration is off by half a millisecond at most, which adds up to half
        // the number of columns.
        QVERIFY(std::abs(double(span - r.rangeMs)) <= columns / 2.0);

        // Later, with a price a little above the highest: same price axis,
        // the start moved by whole columns.
        data.addTrade(order(64'191), r.endMs + laterMs / 2);
        r.endMs += laterMs;
        const Scene later = buildScene(data, r);
        QCOMPARE(later.view.low, first.view.low);
        QCOMPARE(later.view.high, first.view.high);
        QCOMPARE((later.view.startMs - first.view.startMs) % columnMs, std::int64_t{0});
        // Holds because laterMs carries the end over a column boundary; a smaller delay could
        // leave the start where it was.
        QVERIFY(later.view.startMs > first.view.startMs);
    }

    // Prices 100..200 on plot 10..610 x 20..220 as for the bubbles; a
    // triangle covers a bubble's area for the same USD and points the way
    // the forced order went (y grows downwards).
    void liquidationMarker_data() {
        QTest::addColumn<std::int64_t>("ms");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("usd");
        QTest::addColumn<bool>("longs");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("radius");
        QTest::newRow("long: a forced sell, pointing down")
            << 5 * Minute << 150.0 << 1e6 << true << 310.0 << 120.0 << 10.0;
        QTest::newRow("short: a forced buy, pointing up")
            << 10 * Minute << 200.0 << 4e6 << false << 610.0 << 20.0 + 200.0 * 8 / 116 << 20.0;
        QTest::newRow("a small one keeps a visible size")
            << std::int64_t{0} << 100.0 << 5e3 << true << 10.0 << 220.0 - 200.0 * 8 / 116
            << MinBubbleRadius;
    }
    void liquidationMarker() {
        QFETCH(std::int64_t, ms);
        QFETCH(double, price);
        QFETCH(double, usd);
        QFETCH(bool, longs);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, radius);
        ChartData data;
        data.addTrade(order(100), T0 + 1000);
        data.addTrade(order(200), T0 + 2000);
        const auto side = longs ? LiquidatedSide::Long : LiquidatedSide::Short;
        data.addLiquidation(liquidation(price, usd, side), T0 + ms);
        const Scene scene = buildScene(data, request(QRectF(10, 20, 600, 200)));
        QCOMPARE(scene.markers.size(), std::size_t{1});
        const Marker& m = scene.markers.front();
        QCOMPARE(m.kind, longs ? MarkerKind::LongLiquidated : MarkerKind::ShortLiquidated);
        QVERIFY2(std::abs(m.x - x) < 1e-6 && std::abs(m.y - y) < 1e-6,
                 qPrintable(QStringLiteral("%1,%2").arg(m.x).arg(m.y)));
        QCOMPARE(m.radius, radius);
        // Apex first, then the base from right to left. The base is level, and the mean of the
        // three y values, the triangle's centroid, has to be the marker's y.
        const auto [apex, right, left] = liquidationTriangle(m);
        QVERIFY(longs ? apex.y() > m.y : apex.y() < m.y);
        QCOMPARE(right.y(), left.y());
        QVERIFY(std::abs((apex.y() + right.y() + left.y()) / 3 - m.y) < 1e-9); // centred
        // Half the cross product of the two sides leaving the apex, compared with the circle's pi
        // * r * r.
        const double area = std::abs((right.x() - apex.x()) * (left.y() - apex.y()) -
                                     (left.x() - apex.x()) * (right.y() - apex.y())) /
                            2;
        QVERIFY2(std::abs(area - M_PI * radius * radius) < 1e-6 * area,
                 qPrintable(QString::number(area)));
        const QString side_ = longs ? QStringLiteral("Long") : QStringLiteral("Short");
        QVERIFY2(m.details.startsWith(QStringLiteral("XBTUSD (bitmex)\nLiquidation ") + side_ +
                                      QStringLiteral(" $")),
                 qPrintable(m.details));
        QVERIFY(m.details.contains(QStringLiteral(" at ") + QLocale().toString(price, 'f', 2)));
    }

    // Liquidations share the axis by the whales' rule and stretch the price range.
    void liquidationsOfOtherMarkets() {
        ChartData data;
        data.addTrade(order(100), T0 + 1000);
        // 105 is within the band around the traded 100 and 3000 is far beyond it. The one at 130
        // is of the drawn market and needs no band.
        data.addLiquidation(liquidation(105, 1e6, LiquidatedSide::Long, "binance"), T0 + 2000);
        data.addLiquidation(liquidation(3000, 1e6, LiquidatedSide::Long, "binance"), T0 + 3000);
        data.addLiquidation(liquidation(130, 1e6, LiquidatedSide::Short), T0 + 4000);
        const Scene scene = buildScene(data, request(QRectF(0, 0, 600, 100)));
        QCOMPARE(scene.markers.size(), std::size_t{2});
        QCOMPARE(scene.markers[0].market, 0);
        QCOMPARE(scene.markers[1].market, 1); // another market: its own outline
        // The range is 100 to 130 padded by 8 % of 30, so it ends at 132.4. Had the 3000 counted,
        // the axis would reach beyond it.
        QVERIFY(scene.view.high > 130 && scene.view.high < 135);
    }

    // The point, then the shape: inside the triangle, not its circle.
    void markerHitTest_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<bool>("hit");
        // Radius 10 at (100, 100): the triangle reaches 15.55 px from its centre.
        const int longs = int(MarkerKind::LongLiquidated);
        const int shorts = int(MarkerKind::ShortLiquidated);
        QTest::newRow("long, centre") << longs << 0.0 << 0.0 << true;
        QTest::newRow("long, near the apex below") << longs << 0.0 << 14.0 << true;
        QTest::newRow("long, beyond the apex") << longs << 0.0 << 16.5 << false;
        QTest::newRow("long, above the base") << longs << 0.0 << -9.0 << false;
        // 6 px beside and 6 px below is 8.5 px from the centre, within the circle's 10, but there
        // the triangle reaches just 5.5 px to either side.
        QTest::newRow("long, beside the apex, in the circle") << longs << 6.0 << 6.0 << false;
        // The other way round: 13.9 px from the centre, outside the circle, but within the
        // triangle's 13.0 px half width at that height.
        QTest::newRow("long, inside a base corner") << longs << 12.0 << -7.0 << true;
        QTest::newRow("short, near the apex above") << shorts << 0.0 << -14.0 << true;
        QTest::newRow("short, below the base") << shorts << 0.0 << 9.0 << false;
        // sqrt(98) = 9.9 is within the radius of 10, and sqrt(113) = 10.6 of the next row is not.
        QTest::newRow("bubble, in its circle") << int(MarkerKind::WhaleBuy) << 7.0 << 7.0 << true;
        QTest::newRow("bubble, outside") << int(MarkerKind::WhaleBuy) << 8.0 << 7.0 << false;
    }
    void markerHitTest() {
        QFETCH(int, kind);
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(bool, hit);
        Scene scene;
        scene.view.plot = QRectF(0, 0, 200, 200);
        scene.markers.push_back({MarkerKind(kind), 100, 100, 10, 0, {}});
        QCOMPARE(hitTest(scene, 100 + dx, 100 + dy).kind,
                 hit ? Hit::Kind::Marker : Hit::Kind::None);
        // The smallest can still be pointed at.
        scene.markers.front().radius = 0.5;
        // About 2.2 px from the centre of a marker of radius 0.5, so a least reach applies
        // whatever the drawn size.
        QCOMPARE(hitTest(scene, 102, 101).kind, Hit::Kind::Marker);
    }

    // Clicking a summary row: the range shown when it shows the window's
    // open, else the smallest wider choice, else nothing (the chart says so).
    void rangeShowingAWindow_data() {
        QTest::addColumn<std::int64_t>("ageMs");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("expected"); // 0: none
        // The choices are 5, 15 and 60 minutes. The bounds are inclusive: an age of exactly 5
        // minutes fits 5, one millisecond more needs 15.
        QTest::newRow("inside the range") << 3 * Minute << 5 << 5;
        QTest::newRow("at the range's edge") << 5 * Minute << 5 << 5;
        QTest::newRow("older than 5: 15") << 5 * Minute + 1 << 5 << 15;
        QTest::newRow("older than 15: 60") << 20 * Minute << 5 << 60;
        QTest::newRow("never narrowed") << 2 * Minute << 60 << 60;
        QTest::newRow("older than 60: none") << 61 * Minute << 15 << 0;
    }
    void rangeShowingAWindow() {
        QFETCH(std::int64_t, ageMs);
        QFETCH(int, shown);
        QFETCH(int, expected);
        QCOMPARE(rangeShowing(T0 - ageMs, T0, shown).value_or(0), expected);
    }

    void olderHighlightIsNamed() {
        ChartData data;
        data.addTrade(order(100), T0 + 1000);
        // Put back as an already closed window with its times given, unlike the one opened and
        // closed below. T0 is 22:13:20 UTC, so this one opened at 21:43:20.
        data.restoreWindow({T0 - 30 * Minute, T0 - 30 * Minute + 11'000, "Bullish", 2, 1});
        data.windowOpened(T0 + 60'000);
        data.windowClosed(T0 + 70'000, "Bearish", 1, 2);
        SceneRequest r = request(QRectF(0, 0, 600, 100));
        r.highlightedWindow = T0 - 30 * Minute;
        QCOMPARE(buildScene(data, r).notice,
                 QStringLiteral("The whale window of 21:43 is older than the 10 minutes shown"));
        r.highlightedWindow = T0 + 60'000; // in sight: nothing to say
        QVERIFY(buildScene(data, r).notice.isEmpty());
        r.highlightedWindow.reset();
        QVERIFY(buildScene(data, r).notice.isEmpty());
    }

    void hitTestPrefersMarkers() {
        Scene scene;
        scene.view.plot = QRectF(0, 0, 100, 100);
        scene.spans.push_back({10, 60, {}, {}, 0, true, false, 1});
        scene.markers.push_back({MarkerKind::WhaleBuy, 30, 50, 5, 0, {}});
        // The point is inside both the marker and the span from 10 to 60, and the marker wins.
        QCOMPARE(hitTest(scene, 32, 52).kind, Hit::Kind::Marker);
        QCOMPARE(hitTest(scene, 50, 10).kind, Hit::Kind::Span);
        QCOMPARE(hitTest(scene, 80, 10).kind, Hit::Kind::None);
    }

    void crosshairMapsBack() {
        Viewport view;
        view.plot = QRectF(0, 0, 600, 200);
        view.startMs = T0;
        view.endMs = T0 + 10 * Minute;
        view.low = 100;
        view.high = 300;
        // In pixels these are x = 123 and y = 50, as a price of 250 is 50 below the top. Times
        // compare exactly, so the way back has to round to the millisecond, not cut off.
        QCOMPARE(view.msAt(view.xOf(T0 + 123'000)), T0 + 123'000);
        QCOMPARE(view.priceAt(view.yOf(250.0)), 250.0);
    }
};

QTEST_APPLESS_MAIN(TestChartGeometry)
#include "tst_chart_geometry.moc"
