// SPDX-License-Identifier: GPL-3.0-or-later
// Where the window opens, and what [window] keeps: pure rules, no window.

#include "IniFile.h"
#include "WindowFit.h"
#include "WindowSettings.h"

#include <QTest>

// Lets std::optional<QPoint> serve as the type of the framePos data column, for addColumn and
// QFETCH alike.
Q_DECLARE_METATYPE(std::optional<QPoint>)

class TestWindowFit : public QObject {
    Q_OBJECT
private slots:
    void fit_data();
    void fit();
    void readsWhatItWrites();
    void malformedValuesAreLeftOut_data();
    void malformedValuesAreLeftOut();
    void otherSectionsStayAsTheyAre();
    void noticeShows_data();
    void noticeShows();
};

void TestWindowFit::fit_data() {
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<std::optional<QPoint>>("framePos");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("expectedPos");
    QTest::addColumn<QSize>("expectedSize");
    const QSize built(870, 549);
    // Left, top, right, bottom: the frame adds 2 to the width and 13 to the height, so the built
    // window measures 872 x 562 outside.
    const QMargins frame(1, 10, 1, 3);
    // Empty, meaning no saved position; fitWindow then centres. In the first row that is x = (1920
    // - 872) / 2 = 524 and y = 30 + (1050 - 562) / 2 = 274.
    const std::optional<QPoint> centred;
    // Scale 1, 1.5 and 2 of a 1920 x 1080 screen with a 30-pixel panel at the top.
    QTest::newRow("scale 1: room, centred")
        << built << centred << frame << QRect(0, 30, 1920, 1050) << QPoint(524, 274) << built;
    QTest::newRow("scale 1.5: room, centred")
        << built << centred << frame << QRect(0, 20, 1280, 700) << QPoint(204, 89) << built;
    // The area is 525 high and the frame takes 13, which leaves 512 for the window; the width
    // still fits and stays 870.
    QTest::newRow("scale 2: too low, shrinks to the area with its frame")
        << built << centred << frame << QRect(0, 15, 960, 525) << QPoint(44, 15) << QSize(870, 512);
    QTest::newRow("no frame known: the frame assumed")
        << built << centred << tw::AssumedFrame << QRect(0, 0, 960, 540) << QPoint(41, 0)
        << QSize(870, 506);
    // The minimum of 722 x 334 wins over the area here, so the window overhangs to the right and
    // below while its top left corner stays in.
    QTest::newRow("too small even at the minimum: the title bar stays on screen")
        << built << centred << frame << QRect(0, 0, 700, 300) << QPoint(0, 0) << QSize(722, 334);
    QTest::newRow("left where it was")
        << QSize(800, 400) << std::optional(QPoint(100, 200)) << frame << QRect(0, 0, 1920, 1080)
        << QPoint(100, 200) << QSize(800, 400);
    // Moved just far enough: 1920 - 802 = 1118 and 1080 - 413 = 667, with the size untouched.
    QTest::newRow("left past the right edge: pulled back in")
        << QSize(800, 400) << std::optional(QPoint(1500, 900)) << frame << QRect(0, 0, 1920, 1080)
        << QPoint(1118, 667) << QSize(800, 400);
    QTest::newRow("left above the area: below the panel")
        << QSize(800, 400) << std::optional(QPoint(-50, -20)) << frame << QRect(0, 30, 1920, 1050)
        << QPoint(0, 30) << QSize(800, 400);
    QTest::newRow("second screen to the right")
        << QSize(800, 400) << std::optional(QPoint(2000, 100)) << frame
        << QRect(1920, 0, 1280, 1024) << QPoint(2000, 100) << QSize(800, 400);
    QTest::newRow("saved larger than this screen")
        << QSize(1900, 1070) << std::optional(QPoint(0, 0)) << frame << QRect(0, 0, 1280, 700)
        << QPoint(0, 0) << QSize(1278, 687);
}

void TestWindowFit::fit() {
    QFETCH(QSize, wanted);
    QFETCH(std::optional<QPoint>, framePos);
    QFETCH(QMargins, frame);
    QFETCH(QRect, available);
    QFETCH(QPoint, expectedPos);
    QFETCH(QSize, expectedSize);
    // Takes the wanted size, the minimum size, the saved frame corner, the frame margins and the
    // free area. The returned position is the frame's corner, whereas the returned size is the
    // window's without its frame.
    const tw::WindowPlacement placement =
        tw::fitWindow({wanted, QSize(722, 334), framePos, frame, available});
    QCOMPARE(placement.framePos, expectedPos);
    QCOMPARE(placement.size, expectedSize);
    const QRect outer(placement.framePos, placement.size + QSize(frame.left() + frame.right(),
                                                                 frame.top() + frame.bottom()));
    // Containment can be demanded only where the minimum window and its frame fit: 722 + 2 by 334
    // + 13. The 700 x 300 row is exempt.
    if (available.width() >= 722 + 2 && available.height() >= 334 + 13)
        QVERIFY(available.contains(outer));
}

// The text is compared byte for byte, which pins the key order, and then read back, which shows
// that a negative x survives. The notice keys are added later by their own writer and must leave
// the geometry as it was.
void TestWindowFit::readsWhatItWrites() {
    tw::WindowSettings window;
    window.framePos = QPoint(-12, 40);
    window.size = QSize(900, 600);
    window.maximized = true;
    window.split = {120, 300};
    tw::IniFile ini;
    tw::writeWindowGeometry(ini, window);
    QCOMPARE(QByteArray::fromStdString(ini.text()),
             QByteArray("[window]\nx=-12\ny=40\nwidth=900\nheight=600\nmaximized=1\n"
                        "split=120,300\n"));
    QCOMPARE(tw::readWindowSettings(ini), window);

    tw::writeNoticeDismissed(ini, true);
    window.noticeDismissed = true;
    window.noticeTradingKeysSeen = true;
    QCOMPARE(tw::readWindowSettings(ini), window);
}

// x and y count as a pair, and so do width and height: one missing or malformed half drops both
// values, but not the other pair. In "x alone" the size is still read. A split needs exactly two
// parts, neither negative.
void TestWindowFit::malformedValuesAreLeftOut_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("position");
    QTest::addColumn<bool>("size");
    QTest::addColumn<int>("splitParts");
    QTest::newRow("all there") << QByteArray("x=1\ny=2\nwidth=3\nheight=4\nsplit=5,6") << true
                               << true << 2;
    QTest::newRow("x alone") << QByteArray("x=1\nwidth=3\nheight=4") << false << true << 0;
    QTest::newRow("words") << QByteArray("x=left\ny=2\nwidth=big\nheight=4") << false << false << 0;
    QTest::newRow("zero width") << QByteArray("width=0\nheight=4") << false << false << 0;
    QTest::newRow("far too big") << QByteArray("x=1\ny=2000000\nwidth=3\nheight=4000000") << false
                                 << false << 0;
    QTest::newRow("three split parts") << QByteArray("split=1,2,3") << false << false << 0;
    QTest::newRow("negative split") << QByteArray("split=-1,2") << false << false << 0;
}

void TestWindowFit::malformedValuesAreLeftOut() {
    QFETCH(QByteArray, text);
    QFETCH(bool, position);
    QFETCH(bool, size);
    QFETCH(int, splitParts);
    const tw::WindowSettings window =
        tw::readWindowSettings(tw::IniFile::parse("[window]\n" + text.toStdString() + "\n"));
    QCOMPARE(window.framePos.has_value(), position);
    QCOMPARE(window.size.has_value(), size);
    QCOMPARE(window.split.size(), splitParts);
}

// Existing text, the comment line included, must come back unchanged with [window] appended. No
// position or split was set, so no such keys are written, and passing false for the trading keys
// leaves noticeDismissed=1 on its own.
void TestWindowFit::otherSectionsStayAsTheyAre() {
    const std::string before = "[default]\nautoconnect=0\n; mine\n[chart]\nshown=1\n";
    tw::IniFile ini = tw::IniFile::parse(before);
    tw::WindowSettings window;
    window.size = QSize(800, 500);
    tw::writeWindowGeometry(ini, window);
    tw::writeNoticeDismissed(ini, false);
    QCOMPARE(ini.text(),
             before + "[window]\nwidth=800\nheight=500\nmaximized=0\nnoticeDismissed=1\n");
}

// A dismissal holds for the state it was made in: once the trading keys come on without having
// been seen, the notice shows again.
void TestWindowFit::noticeShows_data() {
    QTest::addColumn<bool>("dismissed");
    QTest::addColumn<bool>("keysSeen");
    QTest::addColumn<bool>("keysOn");
    QTest::addColumn<bool>("shows");
    QTest::newRow("first start") << false << false << false << true;
    QTest::newRow("first start, trading keys on") << false << false << true << true;
    QTest::newRow("dismissed") << true << false << false << false;
    QTest::newRow("dismissed, then the keys came on") << true << false << true << true;
    QTest::newRow("dismissed with the keys on") << true << true << true << false;
}

void TestWindowFit::noticeShows() {
    QFETCH(bool, dismissed);
    QFETCH(bool, keysSeen);
    QFETCH(bool, keysOn);
    QFETCH(bool, shows);
    tw::WindowSettings window;
    window.noticeDismissed = dismissed;
    window.noticeTradingKeysSeen = keysSeen;
    QCOMPARE(tw::noticeWanted(window, keysOn), shows);
}

// No application object is created: the rules work on plain value types and need neither screen
// nor event loop.
QTEST_APPLESS_MAIN(TestWindowFit)
#include "tst_window_fit.moc"
