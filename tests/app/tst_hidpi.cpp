// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a screen scaled by 2: 1600 x 1000 device pixels give an
// 800 x 500 area, smaller than the built window.

#include "FormFixture.h"
#include "VCDProgress.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

using tw::test::FormFixture;

class TestHiDpi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void firstShowFitsTheScreen();
    void gaugePaintsAtTheDevicePixelRatio();
    void tapeFitsAndDrawsAtTheDevicePixelRatio();
};

void TestHiDpi::initTestCase() {
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(800, 500));
}

void TestHiDpi::firstShowFitsTheScreen() {
    FormFixture fx;
    fx->show();
    QVERIFY(QTest::qWaitForWindowExposed(fx.form.get()));
    const QRect available = fx->screen()->availableGeometry();
    QVERIFY2(available.contains(fx->frameGeometry()),
             qPrintable(QStringLiteral("frame %1,%2 %3x%4 outside %5x%6")
                            .arg(fx->frameGeometry().x())
                            .arg(fx->frameGeometry().y())
                            .arg(fx->frameGeometry().width())
                            .arg(fx->frameGeometry().height())
                            .arg(available.width())
                            .arg(available.height())));
    QVERIFY(fx->width() >= fx->minimumWidth() && fx->height() >= fx->minimumHeight());
    // Centred in what is left.
    QVERIFY(std::abs(fx->frameGeometry().center().x() - available.center().x()) <= 1);
}

void TestHiDpi::gaugePaintsAtTheDevicePixelRatio() {
    FormFixture fx;
    fx->show();
    QVERIFY(QTest::qWaitForWindowExposed(fx.form.get()));
    auto* gauge = fx.control<TVCDProgress>("BullGauge");
    gauge->repaint();
    const QImage& image = gauge->composedImage();
    QCOMPARE(image.devicePixelRatio(), 2.0);
    QCOMPARE(image.size(), gauge->size() * 2);
    // What reaches the window is that image, pixel for pixel.
    const QImage shown = gauge->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.devicePixelRatio(), 2.0);
    QCOMPARE(shown.size(), image.size());
    QCOMPARE(shown, image);
}

// The tape and the chart open side by side still fit the small screen, and
// the tape is drawn at the screen's device pixel ratio.
void TestHiDpi::tapeFitsAndDrawsAtTheDevicePixelRatio() {
    tw::test::FormOptions options;
    options.iniText = "[default]\nautoconnect=0\n[chart]\nshown=1\n[tape]\nshown=1\n";
    FormFixture fx(options);
    fx->show();
    QVERIFY(QTest::qWaitForWindowExposed(fx.form.get()));
    QWidget* tape = fx.control<QWidget>("tblTape");
    QVERIFY(tape->isVisible());
    QVERIFY2(fx->screen()->availableGeometry().contains(fx->frameGeometry()),
             qPrintable(QStringLiteral("%1 wide").arg(fx->frameGeometry().width())));
    QVERIFY(fx->width() >= fx->minimumWidth());
    const QImage shown = tape->grab().toImage();
    QCOMPARE(shown.devicePixelRatio(), 2.0);
    QCOMPARE(shown.size(), tape->size() * 2);
}

int main(int argc, char** argv) {
    // The scaled screen must be there before the application object.
    qputenv("QT_QPA_PLATFORM",
            "offscreen:configfile=" TW_SOURCE_DIR "/tests/app/data/screen-1600x1000.json");
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestHiDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hidpi.moc"
