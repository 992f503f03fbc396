// SPDX-License-Identifier: GPL-3.0-or-later
// The chart widget: builds a scene only when drawn after a change, follows
// the pointer, tells assistive technology what it shows, and draws at the
// screen's device pixel ratio (2 here) in the palette's colours.

#include "PriceChart.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

using namespace tw;
using namespace tw::chart;

namespace {

// A scene with one bubble in the middle and a span at the left.
Scene sampleScene(const QRectF& plot) {
    Scene scene;
    scene.view.plot = plot;
    scene.title = QStringLiteral("XBTUSD 5 min");
    // Screen y grows downwards, so the lower price sits near the bottom edge. Both labels end up
    // in the spoken description as "from 64,100 to 64,300".
    scene.priceTicks = {{plot.bottom() - 10, QStringLiteral("64,100")},
                        {plot.top() + 10, QStringLiteral("64,300")}};
    scene.markers.push_back(
        {MarkerKind::WhaleBuy, plot.center().x(), plot.center().y(), 8, 0, QStringLiteral("Buy")});
    scene.spans.push_back(
        {plot.left(), plot.left() + 20, QStringLiteral("Bullish"), {}, clBuyers, false, false, 1});
    return scene;
}

// The function returned by source() captures this, so a Counted must outlive the chart that holds
// it. The tests declare it before the chart, because locals are destroyed in reverse order.
struct Counted {
    int builds = 0;
    double lastRatio = 0;
    PriceChart::SceneSource source() {
        return [this](const QRectF& plot, double ratio) {
            ++builds;
            lastRatio = ratio;
            return sampleScene(plot);
        };
    }
};

} // namespace

class TestPriceChart : public QObject {
    Q_OBJECT
private slots:
    void buildsOnlyWhenDrawnAfterAChange() {
        Counted counted;
        PriceChart chart;
        chart.resize(400, 200);
        chart.setSceneSource(counted.source());
        for (int i = 0; i < 100; ++i)
            chart.invalidate(); // hidden: nothing is built
        QCOMPARE(counted.builds, 0);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        // The first paint arrives through the event loop, so the count is polled rather than read
        // once.
        QTRY_COMPARE(counted.builds, 1);
        for (int i = 0; i < 100; ++i)
            chart.invalidate(); // many changes between two paints fold into one build
        // repaint() paints before it returns. The hundred calls above therefore add exactly one
        // build, 1 + 1 = 2, and the next repaint() finds an unchanged scene and adds none.
        chart.repaint();
        QCOMPARE(counted.builds, 2);
        chart.repaint(); // nothing changed
        QCOMPARE(counted.builds, 2);
        // The ratio comes from the scale factor that main() puts in the environment.
        QCOMPARE(counted.lastRatio, 2.0);
    }

    void pointerShowsWhatIsUnderIt() {
        Counted counted;
        PriceChart chart;
        chart.resize(400, 200);
        chart.setSceneSource(counted.source());
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        // Makes sure a scene has been built before its markers and spans are read below; front()
        // on an empty list is undefined.
        chart.repaint();
        const Marker& bubble = chart.scene().markers.front();
        QTest::mouseMove(&chart, QPoint(int(bubble.x), int(bubble.y)));
        QTRY_COMPARE(chart.hover().kind, Hit::Kind::Marker);
        const Span& span = chart.scene().spans.front();
        // Five pixels in from the left lies within the 20 pixel wide span, and five below the top
        // keeps clear of the bubble in the middle.
        QTest::mouseMove(&chart,
                         QPoint(int(span.left) + 5, int(chart.scene().view.plot.top()) + 5));
        QTRY_COMPARE(chart.hover().kind, Hit::Kind::Span);
    }

    // Every count with its noun in the right number.
    void descriptionCounts_data() {
        QTest::addColumn<int>("whales");
        QTest::addColumn<int>("liquidations");
        QTest::addColumn<int>("windows");
        QTest::addColumn<QString>("counts");
        // Zero liquidations are left out of the sentence, while zero whale orders and zero whale
        // windows are still spoken.
        QTest::newRow("none") << 0 << 0 << 0 << "0 whale orders, 0 whale windows";
        QTest::newRow("one each") << 1 << 1 << 1 << "1 whale order, 1 liquidation, 1 whale window";
        QTest::newRow("two each") << 2 << 2 << 2
                                  << "2 whale orders, 2 liquidations, 2 whale windows";
        QTest::newRow("mixed") << 1 << 3 << 0 << "1 whale order, 3 liquidations, 0 whale windows";
        // 11 and 21 end in the digit 1 but still take the plural, so a rule that looked at the
        // last digit would fail here.
        QTest::newRow("many") << 11 << 0 << 21 << "11 whale orders, 21 whale windows";
    }
    void descriptionCounts() {
        QFETCH(int, whales);
        QFETCH(int, liquidations);
        QFETCH(int, windows);
        QFETCH(QString, counts);
        Scene scene = sampleScene(QRectF(0, 0, 400, 200));
        // The sample's own bubble and span would add one to each count, so they are removed and
        // the row's numbers decide alone.
        scene.markers.clear();
        scene.spans.clear();
        for (int i = 0; i < whales; ++i)
            scene.markers.push_back({MarkerKind::WhaleBuy, 10.0 + i, 50, 8, 0, {}});
        for (int i = 0; i < liquidations; ++i)
            scene.markers.push_back({MarkerKind::LongLiquidated, 10.0 + i, 80, 6, 0, {}});
        for (int i = 0; i < windows; ++i)
            scene.spans.push_back(
                {10.0 * i, 10.0 * i + 5, QStringLiteral("Bullish"), {}, clBuyers, false, false, 1});
        // The fixed part comes from the title and the two tick labels. No last price is set, so no
        // "price ... on ..." part appears.
        QCOMPARE(describeScene(scene),
                 QStringLiteral("XBTUSD 5 min: prices from 64,100 to 64,300, ") + counts);
    }

    void tellsAssistiveTechnology() {
        Counted counted;
        PriceChart chart;
        chart.resize(400, 200);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&chart);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Price chart"));
        // Read before a source is set or anything is drawn. The same interface must give the new
        // text after the first paint, so the description cannot be fixed when the interface is
        // created.
        QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("No prices yet"));
        chart.setSceneSource(counted.source());
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        chart.repaint();
        QCOMPARE(iface->text(QAccessible::Description),
                 QStringLiteral(
                     "XBTUSD 5 min: prices from 64,100 to 64,300, 1 whale order, 1 whale window"));
    }

    // The live price and its market, but at a pace: a burst of trades is
    // one change, and the latest price follows.
    void descriptionGivesThePriceAtAPace() {
        int price = 64'200;
        PriceChart chart;
        chart.resize(400, 200);
        // price is captured by reference, so each rebuild picks up the value the loop has reached
        // by then.
        chart.setSceneSource([&price](const QRectF& plot, double) {
            Scene scene = sampleScene(plot);
            scene.market = QStringLiteral("XBTUSD (bitmex)");
            scene.lastPrice = QString::number(price);
            scene.markers.push_back(
                {MarkerKind::LongLiquidated, plot.left() + 30, plot.center().y(), 6, 0, {}});
            return scene;
        });
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        chart.repaint();
        // The last price is spoken as the scene gives it, without a thousands separator, and comes
        // before the range.
        QCOMPARE(chart.accessibleDescription(),
                 QStringLiteral("XBTUSD 5 min: price 64200 on XBTUSD (bitmex), prices from 64,100 "
                                "to 64,300, 1 whale order, 1 liquidation, 1 whale window"));
        int changes = 0;
        QString last = chart.accessibleDescription();
        QElapsedTimer burst;
        burst.start();
        // Each step forces a rebuild with a new price, so an unpaced description would change
        // twenty times, from 64201 to 64220.
        for (int i = 0; i < 20; ++i) {
            ++price;
            chart.invalidate();
            chart.repaint();
            if (chart.accessibleDescription() != last) {
                ++changes;
                last = chart.accessibleDescription();
            }
            QTest::qWait(10);
        }
        // One change per interval begun at most, however slow the machine.
        const qint64 allowed = burst.elapsed() / PriceChart::DescribeEveryMs + 1;
        QVERIFY2(changes <= allowed,
                 qPrintable(QStringLiteral("%1 > %2").arg(changes).arg(allowed)));
        // Nothing invalidates the chart any more, so the final price, 64200 + 20, has to arrive by
        // itself once the interval has run out.
        QTRY_VERIFY_WITH_TIMEOUT(chart.accessibleDescription().contains(u"price 64220 on"),
                                 3 * PriceChart::DescribeEveryMs);
    }

    void sharpAtRatioTwoInThePalettesColours() {
        Counted counted;
        PriceChart chart;
        chart.resize(300, 150);
        QPalette dark = chart.palette();
        dark.setColor(QPalette::Base, QColor(20, 20, 24));
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        chart.setPalette(dark);
        chart.setSceneSource(counted.source());
        // grab() renders the widget without showing it. At ratio 2 the 300 x 150 widget gives an
        // image of 600 x 300 device pixels.
        const QImage image = chart.grab().toImage();
        QCOMPARE(image.size(), QSize(600, 300));
        // A point close to the bottom left corner, where the plain Base colour must show.
        QCOMPARE(image.pixelColor(1, image.height() - 2), QColor(20, 20, 24));
        chart.setCompact(true);
        QCOMPARE(chart.grab().toImage().size(), QSize(600, 300));
    }
};

// Written out instead of using QTEST_MAIN because Qt reads the scale factor while the application
// object is being set up; setting it afterwards would leave the ratio at the platform's own value.
int main(int argc, char** argv) {
    // The device pixel ratio of a high-density screen.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestPriceChart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_price_chart.moc"
