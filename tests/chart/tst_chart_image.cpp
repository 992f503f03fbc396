// SPDX-License-Identifier: GPL-3.0-or-later
// Fixed data sets drawn at device pixel ratio 2 and compared with their
// reference images in tests/data/chart: whales in a dark palette, and
// liquidations of two markets in a light one. The font is pinned
// to DejaVu Sans from fonts-dejavu-core. TW_UPDATE_REFERENCE=1 writes the
// reference instead (look at it before committing it).

#include "ChartData.h"
#include "ChartImages.h"
#include "ChartPainter.h"
#include "LiquidationMarker.h"
#include "SceneBuilder.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <QTest>
#include <array>
#include <cmath>

using namespace tw;
using namespace tw::chart;

namespace {

constexpr std::int64_t T0 = 1'700'000'000'000; // 22:13:20 UTC
constexpr std::int64_t Minute = 60'000;
const QString ReferenceDir = QStringLiteral(TW_TEST_DATA_DIR "/chart/");
const QString PinnedFont = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

using testing::chartOrder;

// Fifteen minutes: a slow wave, a burst, a silence of two minutes, five
// whales (one from a second market) and two windows, the second highlighted.
ChartData fixedData() {
    ChartData data;
    for (std::int64_t t = 0; t < 15 * Minute; t += 400) {
        if (t > 6 * Minute && t < 8 * Minute)
            continue; // the silence
        const double wave = 64'200 + 60 * std::sin(double(t) / 90'000.0);
        data.addTrade(chartOrder("bitmex", wave, 1000, TakerSide::Buy), T0 + t);
    }
    for (int i = 0; i < 200; ++i) // a burst within one second
        data.addTrade(chartOrder("bitmex", 64'150 + (i % 40) * 3.0, 1000, TakerSide::Sell),
                      T0 + 10 * Minute + i * 5);
    data.windowOpened(T0 + 2 * Minute);
    data.addWhale(chartOrder("bitmex", 64'240, 1.5e6, TakerSide::Buy), T0 + 2 * Minute);
    data.addWhale(chartOrder("bitmex", 64'250, 6e6, TakerSide::Buy), T0 + 2 * Minute + 4000);
    data.windowClosed(T0 + 2 * Minute + 15'000, "Bullish", 7'500'000, 200'000);
    data.windowOpened(T0 + 10 * Minute);
    data.addWhale(chartOrder("bitmex", 64'180, 12e6, TakerSide::Sell), T0 + 10 * Minute);
    data.addWhale(chartOrder("binance", 64'200, 2e6, TakerSide::Sell), T0 + 10 * Minute + 500);
    data.windowClosed(T0 + 10 * Minute + 14'000, "Raging Bear", 100'000, 14'000'000);
    data.addWhale(chartOrder("bitmex", 64'150, 400e3, TakerSide::Buy), T0 + 13 * Minute);
    return data;
}

Liquidation forced(const char* venue, double price, double usd, LiquidatedSide side) {
    return {venue, venue == std::string_view("bitmex") ? "XBTUSD" : "BTCUSDT", side, usd, price, 0};
}

// Fifteen minutes: a fall with a cascade of longs liquidated on two markets
// (the second outlined apart), a rebound with shorts liquidated, one whale
// and its window for comparison.
ChartData liquidationData() {
    ChartData data;
    for (std::int64_t t = 0; t < 15 * Minute; t += 500) {
        const double x = double(t) / Minute;
        const double price =
            x < 5 ? 64'300 - 4 * x : (x < 9 ? 64'280 - 45 * (x - 5) : 64'100 + 30 * (x - 9));
        data.addTrade(
            chartOrder("bitmex", price + 5 * std::sin(double(t) / 7000.0), 1000, TakerSide::Sell),
            T0 + t);
    }
    data.addWhale(chartOrder("bitmex", 64'290, 2e6, TakerSide::Sell), T0 + 4 * Minute);
    data.windowOpened(T0 + 4 * Minute);
    data.windowClosed(T0 + 4 * Minute + 12'000, "Bearish", 10'000, 2'000'000);
    const double cascade[][3] = {{5.5, 64'258, 150e3},
                                 {6.1, 64'231, 600e3},
                                 {6.8, 64'199, 3e6},
                                 {7.5, 64'168, 800e3},
                                 {8.3, 64'132, 300e3}};
    for (const auto& [minute, price, usd] : cascade)
        data.addLiquidation(forced("bitmex", price, usd, LiquidatedSide::Long),
                            T0 + std::int64_t(minute * Minute));
    data.addLiquidation(forced("binance", 64'150, 1.5e6, LiquidatedSide::Long),
                        T0 + std::int64_t(7.9 * Minute));
    for (const auto& [minute, price, usd] :
         {std::array{11.0, 64'160.0, 800e3}, std::array{12.5, 64'205.0, 3e6},
          std::array{13.2, 64'226.0, 200e3}})
        data.addLiquidation(
            forced(minute > 12 ? "binance" : "bitmex", price, usd, LiquidatedSide::Short),
            T0 + std::int64_t(minute * Minute));
    return data;
}

QPalette lightPalette() {
    QPalette p;
    p.setColor(QPalette::Base, QColor(0xff, 0xff, 0xff));
    p.setColor(QPalette::Text, QColor(0x20, 0x21, 0x24));
    p.setColor(QPalette::Mid, QColor(0xa0, 0xa0, 0xa0));
    return p;
}

QPalette darkPalette() {
    return testing::darkChartPalette();
}

enum class DataSet { Whales, Liquidations };

QImage render(DataSet set) {
    const QSize size(640, 260);
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setHintingPreference(QFont::PreferNoHinting);
    const bool whales = set == DataSet::Whales;
    ChartStyle style = ChartStyle::fromPalette(whales ? darkPalette() : lightPalette(), font);
    const QRectF rect(QPointF(0, 0), QSizeF(size));
    const ChartData data = whales ? fixedData() : liquidationData();
    SceneRequest request;
    request.plot = plotArea(rect, style);
    request.endMs = T0 + 15 * Minute;
    request.rangeMs = 15 * Minute;
    request.devicePixelRatio = 2;
    if (whales)
        request.highlightedWindow = T0 + 10 * Minute;
    const Scene scene = buildScene(data, request);

    // Pointing at the largest whale, or at the largest liquidation.
    ChartOverlay overlay;
    const Marker& big = scene.markers[whales ? 2 : 3];
    overlay.pointer = QPointF(big.x + 2, big.y + 1);
    overlay.hover = hitTest(scene, overlay.pointer->x(), overlay.pointer->y());
    QPainter painter(&image);
    paintChart(painter, rect, scene, style, overlay);
    return image;
}

} // namespace

class TestChartImage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY2(QFontDatabase::addApplicationFont(PinnedFont) >= 0,
                 "fonts-dejavu-core is not installed");
    }

    void matchesReference_data() {
        QTest::addColumn<int>("set");
        QTest::addColumn<QString>("file");
        QTest::newRow("whales, dark") << int(DataSet::Whales) << "price_chart_dpr2.png";
        QTest::newRow("liquidations, light")
            << int(DataSet::Liquidations) << "liquidation_markers_dpr2.png";
    }
    void matchesReference() {
        QFETCH(int, set);
        QFETCH(QString, file);
        const QString path = ReferenceDir + file;
        const QImage image = render(DataSet(set));
        if (qEnvironmentVariableIntValue("TW_UPDATE_REFERENCE") == 1) {
            QVERIFY(image.save(path));
            QSKIP("reference written");
        }
        QImage reference(path);
        QVERIFY2(!reference.isNull(), qPrintable(path));
        reference = reference.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(reference.size(), image.size());
        // Small differences of text rasterising are allowed; a moved or
        // missing element changes far more pixels than this.
        const qint64 off = testing::pixelsOff(image, reference);
        const qint64 allowed = testing::pixelsAllowed(image);
        if (off > allowed)
            image.save(QDir::temp().filePath(file.replace(QStringLiteral(".png"), "_actual.png")));
        QVERIFY2(off <= allowed, qPrintable(QStringLiteral("%1 pixels differ").arg(off)));
    }

    void darkPaletteGivesDarkBackground() {
        const QImage image = render(DataSet::Whales);
        const QColor corner = image.pixelColor(2, image.height() - 2);
        QCOMPARE(corner, darkPalette().color(QPalette::Base));
    }

    // The triangles' fills read as marks (3:1) on a white and on a black
    // background, and are neither of the whale sides' colours.
    void liquidationFillsReadInLightAndDark() {
        const auto luminance = [](const QColor& c) {
            const auto lin = [](double v) {
                return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
        };
        const auto contrast = [&](const QColor& a, const QColor& b) {
            const double la = luminance(a), lb = luminance(b);
            return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
        };
        const ChartStyle style = ChartStyle::fromPalette(lightPalette(), QFont());
        for (const QColor& fill : {LongsLiquidatedFill, ShortsLiquidatedFill}) {
            QVERIFY(contrast(fill, Qt::white) >= 3.0);
            QVERIFY(contrast(fill, Qt::black) >= 3.0);
            QVERIFY(fill != style.buyers && fill != style.sellers);
        }
        QVERIFY(LongsLiquidatedFill != ShortsLiquidatedFill);
    }
};

QTEST_MAIN(TestChartImage)
#include "tst_chart_image.moc"
