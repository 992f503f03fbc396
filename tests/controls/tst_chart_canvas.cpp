// SPDX-License-Identifier: GPL-3.0-or-later
// The kept plot: after many steps of drawing only what changed, the image
// equals a drawing of the whole plot of the same data, whatever the range,
// the step and the device pixel ratio; and what must draw the whole does.

#include "ChartCanvas.h"
#include "ChartData.h"
#include "ChartImages.h"
#include "SceneBuilder.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTest>
#include <cmath>

using namespace tw;
using namespace tw::chart;

namespace {

constexpr std::int64_t T0 = 1'700'000'000'000;
constexpr std::int64_t Minute = 60'000;

using testing::chartOrder;

ChartStyle darkStyle() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    return ChartStyle::fromPalette(testing::darkChartPalette(), font);
}

// A live market seen through time: a wave within fixed extremes (so the
// price axis stays), whales, liquidations and windows coming in at the right edge and
// leaving at the left, a window open across the steps. A window comes
// every fifteenth of the range, so that their words have room.
class Market {
public:
    explicit Market(std::int64_t rangeMs) : windowEvery_(rangeMs / 15) {
        // The range's extremes, in its middle.
        data_.addTrade(chartOrder("bitmex", 64'000, 1000, TakerSide::Sell), T0 - rangeMs / 2);
        data_.addTrade(chartOrder("bitmex", 64'400, 1000, TakerSide::Buy), T0 - rangeMs / 2 + 500);
        // A whale and a closed window about to leave at the left.
        data_.windowOpened(T0 - rangeMs - 5'000);
        data_.addWhale(chartOrder("bitmex", 64'150, 5e6, TakerSide::Buy), T0 - rangeMs + 2'000);
        data_.windowClosed(T0 - rangeMs + 9'000, "Bullish", 5'000'000, 10'000);
        advanceTo(T0 - rangeMs - 60'000, T0);
    }

    // Trades up to `to`; a whale now and then, a window opened and closed.
    void advanceTo(std::int64_t from, std::int64_t to) {
        for (std::int64_t t = from; t < to; t += 150) {
            const double price = 64'200 + 120 * std::sin(double(t % 3'600'000) / 20'000.0);
            data_.addTrade(chartOrder("bitmex", price, 1000, TakerSide::Buy), t);
            if (t % 7'000 < 150)
                data_.addWhale(chartOrder(t % 14'000 < 7'000 ? "bitmex" : "binance", price,
                                          1e6 + double(t % 5) * 1e6,
                                          t % 3 == 0 ? TakerSide::Sell : TakerSide::Buy),
                               t);
            if (t % 5'000 < 150) // a liquidation, a triangle of its own, now and then
                data_.addLiquidation(
                    {t % 10'000 < 5'000 ? "bitmex" : "binance", "XBTUSD",
                     t % 15'000 < 7'500 ? LiquidatedSide::Long : LiquidatedSide::Short,
                     2e5 + double(t % 7) * 3e5, price, 0},
                    t);
            const std::int64_t inWindow = t % windowEvery_;
            if (inWindow < 150)
                data_.windowOpened(t);
            if (inWindow >= 12'000 && inWindow < 12'150)
                data_.windowClosed(
                    t, t % (2 * windowEvery_) < windowEvery_ ? "Bullish" : "Raging Bear", 100, 90);
        }
        now_ = to;
    }

    Scene scene(std::int64_t rangeMs, double ratio, bool highlight) const {
        SceneRequest request;
        request.plot = QRectF(4.3, 17.6, 551.7, 203.2); // fractional, as font metrics give
        request.endMs = now_;
        request.rangeMs = rangeMs;
        request.devicePixelRatio = ratio;
        request.steady = true;
        if (highlight && !data_.windows().empty())
            request.highlightedWindow = data_.windows()[0].openMs;
        return buildScene(data_, request);
    }

    std::int64_t now() const { return now_; }

private:
    ChartData data_;
    std::int64_t windowEvery_;
    std::int64_t now_ = T0;
};

} // namespace

class TestChartCanvas : public QObject {
    Q_OBJECT
private slots:
    void stepsEqualTheWhole_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("stepMs");
        QTest::addColumn<int>("steps");
        QTest::newRow("5 min, ratio 1, display ticks") << 5 << 1.0 << 250 << 120;
        QTest::newRow("5 min, ratio 2, display ticks") << 5 << 2.0 << 250 << 120;
        QTest::newRow("5 min, ratio 1.5, uneven steps") << 5 << 1.5 << 370 << 80;
        QTest::newRow("15 min, ratio 2, clock seconds") << 15 << 2.0 << 1000 << 90;
        QTest::newRow("60 min, ratio 2, several columns a step") << 60 << 2.0 << 9000 << 40;
        QTest::newRow("60 min, ratio 1, quiet ticks") << 60 << 1.0 << 250 << 60;
    }
    void stepsEqualTheWhole() {
        QFETCH(int, minutes);
        QFETCH(double, ratio);
        QFETCH(int, stepMs);
        QFETCH(int, steps);
        const std::int64_t rangeMs = minutes * Minute;
        const ChartStyle style = darkStyle();
        Market market(rangeMs);
        ChartCanvas kept;
        QCOMPARE(kept.update(market.scene(rangeMs, ratio, false), 1, style, ratio, {}),
                 ChartCanvas::Drawn::Whole);
        int parts = 0;
        for (int i = 0; i < steps; ++i) {
            market.advanceTo(market.now(), market.now() + stepMs);
            // The highlight comes and goes on the way.
            const bool highlight = i > steps / 3 && i < 2 * steps / 3;
            const auto drawn = kept.update(market.scene(rangeMs, ratio, highlight),
                                           std::uint64_t(i) + 2, style, ratio, {});
            parts += drawn == ChartCanvas::Drawn::Part;
        }
        // Most steps drew a part: the test would prove nothing otherwise.
        QVERIFY2(parts > steps * 3 / 4, qPrintable(QString::number(parts)));

        ChartCanvas whole;
        QCOMPARE(whole.update(market.scene(rangeMs, ratio, false), 1, style, ratio, {}),
                 ChartCanvas::Drawn::Whole);
        QCOMPARE(kept.image().size(), whole.image().size());
        QCOMPARE(kept.area(), whole.area());
        const qint64 off = testing::pixelsOff(kept.image(), whole.image());
        if (off > 0) {
            kept.image().save(QDir::temp().filePath(QStringLiteral("canvas_kept.png")));
            whole.image().save(QDir::temp().filePath(QStringLiteral("canvas_whole.png")));
        }
        // At a whole ratio every pixel is the same; at a fractional one an
        // edge on a half device pixel may round either way, as the reference
        // image's tolerance allows.
        const bool wholeRatio = ratio == std::floor(ratio);
        const qint64 allowed = wholeRatio ? 0 : testing::pixelsAllowed(whole.image());
        QVERIFY2(off <= allowed, qPrintable(QStringLiteral("%1 pixels differ").arg(off)));
    }

    // A change of look, size or pointer draws the whole; the same scene again draws nothing.
    void whatDrawsTheWhole_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("drawn");
        QTest::newRow("nothing changed") << "none" << int(ChartCanvas::Drawn::Nothing);
        QTest::newRow("a step of time") << "time" << int(ChartCanvas::Drawn::Part);
        QTest::newRow("palette") << "palette" << int(ChartCanvas::Drawn::Whole);
        QTest::newRow("device pixel ratio") << "ratio" << int(ChartCanvas::Drawn::Whole);
        QTest::newRow("size") << "size" << int(ChartCanvas::Drawn::Whole);
        QTest::newRow("range") << "range" << int(ChartCanvas::Drawn::Whole);
        QTest::newRow("pointer over a bubble") << "hover" << int(ChartCanvas::Drawn::Whole);
        QTest::newRow("compact") << "compact" << int(ChartCanvas::Drawn::Whole);
    }
    void whatDrawsTheWhole() {
        QFETCH(QString, change);
        QFETCH(int, drawn);
        const std::int64_t rangeMs = 5 * Minute;
        Market market(rangeMs);
        ChartStyle style = darkStyle();
        double ratio = 2;
        ChartCanvas kept;
        kept.update(market.scene(rangeMs, ratio, false), 1, style, ratio, {});
        Scene next = market.scene(rangeMs, ratio, false);
        Hit hover;
        if (change == QLatin1String("time")) {
            market.advanceTo(market.now(), market.now() + 2000);
            next = market.scene(rangeMs, ratio, false);
        } else if (change == QLatin1String("palette")) {
            style.background = QColor(Qt::white);
        } else if (change == QLatin1String("ratio")) {
            ratio = 1;
        } else if (change == QLatin1String("size")) {
            next.view.plot.setWidth(next.view.plot.width() - 10);
        } else if (change == QLatin1String("range")) {
            next = market.scene(15 * Minute, ratio, false);
        } else if (change == QLatin1String("hover")) {
            hover = {Hit::Kind::Marker, 0};
        } else if (change == QLatin1String("compact")) {
            style.compact = true;
        }
        const std::uint64_t generation = change == QLatin1String("none") ? 1 : 2;
        QCOMPARE(int(kept.update(next, generation, style, ratio, hover)), drawn);
    }
};

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestChartCanvas test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chart_canvas.moc"
