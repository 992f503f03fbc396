// One fixed data set drawn at device pixel ratio 2 in a dark palette and
// compared with the reference image in tests/data/chart. The font is pinned
// to DejaVu Sans from fonts-dejavu-core. TW_UPDATE_REFERENCE=1 writes the
// reference instead (look at it before committing it).

#include "ChartData.h"
#include "ChartImages.h"
#include "ChartPainter.h"
#include "SceneBuilder.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <QTest>
#include <cmath>

using namespace tw;
using namespace tw::chart;

namespace {

constexpr std::int64_t T0 = 1'700'000'000'000; // 22:13:20 UTC
constexpr std::int64_t Minute = 60'000;
const QString Reference = QStringLiteral(TW_TEST_DATA_DIR "/chart/price_chart_dpr2.png");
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

QImage render() {
    const QSize size(640, 260);
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setHintingPreference(QFont::PreferNoHinting);
    ChartStyle style = ChartStyle::fromPalette(testing::darkChartPalette(), font);
    const QRectF rect(QPointF(0, 0), QSizeF(size));
    const ChartData data = fixedData();
    SceneRequest request;
    request.plot = plotArea(rect, style);
    request.endMs = T0 + 15 * Minute;
    request.rangeMs = 15 * Minute;
    request.devicePixelRatio = 2;
    request.highlightedWindow = T0 + 10 * Minute;
    const Scene scene = buildScene(data, request);

    ChartOverlay overlay;
    const Marker& big = scene.markers[2];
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

    void matchesReference() {
        const QImage image = render();
        if (qEnvironmentVariableIntValue("TW_UPDATE_REFERENCE") == 1) {
            QVERIFY(image.save(Reference));
            QSKIP("reference written");
        }
        QImage reference(Reference);
        QVERIFY2(!reference.isNull(), qPrintable(Reference));
        reference = reference.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(reference.size(), image.size());
        // Small differences of text rasterising are allowed; a moved or
        // missing element changes far more pixels than this.
        const qint64 off = testing::pixelsOff(image, reference);
        const qint64 allowed = testing::pixelsAllowed(image);
        if (off > allowed)
            image.save(QDir::temp().filePath(QStringLiteral("price_chart_actual.png")));
        QVERIFY2(off <= allowed, qPrintable(QStringLiteral("%1 pixels differ").arg(off)));
    }

    void darkPaletteGivesDarkBackground() {
        const QImage image = render();
        const QColor corner = image.pixelColor(2, image.height() - 2);
        QCOMPARE(corner, testing::darkChartPalette().color(QPalette::Base));
    }
};

QTEST_MAIN(TestChartImage)
#include "tst_chart_image.moc"
