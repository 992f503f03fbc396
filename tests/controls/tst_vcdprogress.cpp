// SPDX-License-Identifier: GPL-3.0-or-later
#include "FitText.h"
#include "GaugeMath.h"
#include "PaintRecorder.h"
#include "VCDProgress.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

using tw::TColor;
using namespace tw::gauge;

// Lets the enum travel through QVariant, which the test data columns and QFETCH use.
Q_DECLARE_METATYPE(TProgressType)

namespace {

// Goes through the channel accessors, so the tests do not depend on the byte order inside TColor.
// qRgb sets alpha to 0xFF.
QRgb rgbOf(TColor c) {
    return qRgb(tw::colorRed(c), tw::colorGreen(c), tw::colorBlue(c));
}

// Forces alpha to opaque, so a comparison with a qRgb value is decided by the three colour
// channels.
QRgb pixelAt(const QImage& image, int x, int y) {
    return image.pixel(x, y) | 0xFF000000u;
}

// The size is given in pixels, not points, so text widths do not change with the screen's
// resolution.
QFont pixelFont(int pixels, bool bold = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// A gauge that draws neither caption, so every pixel inside the frame is gradient.
void dropCaptions(TVCDProgress& gauge) {
    // Clearing the right caption is not enough by itself: in percent mode the gauge draws the
    // percentage there. Text mode with an empty string leaves that side blank.
    gauge.setCaptionLeft(QString());
    gauge.setProgressType(TProgressType::ptText);
    gauge.setCaptionRight(QString());
}

// With the three colours equal, bar, background and shading merge into plain white. Only the frame
// and the captions remain, which is the picture expectedWhiteGauge() draws. The bar's width cannot
// be seen in such a test.
void whiteColours(TVCDProgress& gauge) {
    gauge.setColorFaded(tw::clWhite);
    gauge.setColorBackground(tw::clWhite);
    gauge.setColorProgress(tw::clWhite);
}

// What a white gauge with a black frame and the two captions must look like,
// with the captions placed from the fonts' metrics.
QImage expectedWhiteGauge(QSize size, const QFont& leftFont, const QString& left,
                          const QFont& rightFont, const QString& right) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const int w = size.width();
    const int h = size.height();
    // The frame is four filled strips, each one pixel thick, so it depends on no pen width or
    // outline rule.
    p.fillRect(QRect(0, 0, w, 1), Qt::black);
    p.fillRect(QRect(0, h - 1, w, 1), Qt::black);
    p.fillRect(QRect(0, 0, 1, h), Qt::black);
    p.fillRect(QRect(w - 1, 0, 1, h), Qt::black);
    p.setPen(Qt::black);
    if (!left.isEmpty()) {
        // The metrics are taken for the image, not for the screen, so they match the device the
        // text is drawn on.
        const QFontMetrics m(leftFont, &image);
        p.setFont(leftFont);
        // drawText() takes the baseline, so the ascent is added to the top of a vertically centred
        // line. Both halvings truncate: with a height of 16 and a font 13 high the top is 8 - 6 =
        // 2.
        p.drawText(QPoint(2, h / 2 - m.height() / 2 + m.ascent()), left);
    }
    if (!right.isEmpty()) {
        const QFontMetrics m(rightFont, &image);
        p.setFont(rightFont);
        // Ends two pixels short of the right edge. A caption wider than the gauge gets a negative
        // x and loses its beginning, not its end.
        p.drawText(QPoint(w - m.horizontalAdvance(right) - 2, h / 2 - m.height() / 2 + m.ascent()),
                   right);
    }
    return image;
}

} // namespace

// Qt Test runs the private slots and feeds each one from the slot of the same name ending in
// _data, once per row. Most of the tests call ComposeBitmap() on a gauge that is never shown and
// compare composedImage() pixel by pixel. Those about repainting show the gauge and let the event
// loop run, because they ask when and where it paints rather than what it draws.
class TestVCDProgress : public QObject {
    Q_OBJECT
private slots:
    void constructorDefaults();
    void gradientRows_data();
    void gradientRows();
    void barWidth_data();
    void barWidth();
    void frameOutline_data();
    void frameOutline();
    void systemColourResolvedAtPaint();
    void captions_data();
    void captions();
    void shortenedCaptionKeepsRoomForPercent();
    void events_data();
    void events();
    void completeFiresAtEveryPaint();
    void handlersChangeStateDuringPaint();
    void handlerExceptionAbandonsPaint();
    void screenShowsComposedImage();
    void settersRepaintLater_data();
    void settersRepaintLater();
    void positionStepsPaintOnlyWhatShows_data();
    void positionStepsPaintOnlyWhatShows();
    void reusedGaugeComposesLikeANewOne_data();
    void reusedGaugeComposesLikeANewOne();
    void clickSignals();
};

void TestVCDProgress::constructorDefaults() {
    TVCDProgress gauge;
    QCOMPARE(gauge.size(), QSize(200, 16));
    QCOMPARE(gauge.ProgressMax(), 100);
    QCOMPARE(gauge.ProgressPosition(), 50);
    QCOMPARE(gauge.ColorBackground(), TColor(8421504));
    QCOMPARE(gauge.ColorProgress(), TColor(4227327));
    QCOMPARE(gauge.ColorFaded(), TColor(0xFFFFFF));
    QCOMPARE(gauge.CaptionLeft(), QStringLiteral("Progress Indicator"));
    QCOMPARE(gauge.CaptionRight(), QString());
    QCOMPARE(gauge.ProgressType(), TProgressType::ptPercent);
    QVERIFY(!gauge.OnProgress);
    QVERIFY(!gauge.OnComplete);
    // The image already has the gauge's size here, although the test has neither shown the gauge
    // nor called ComposeBitmap().
    QCOMPARE(gauge.composedImage().size(), QSize(200, 16));
}

void TestVCDProgress::gradientRows_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<int>>("steps");
    // One blend step per row from the top. The numbers equal (2y + 1) * 63 / (2 * height) rounded
    // down: row 3 of 13 gives 441 / 26 = 16, and the last row gives 1575 / 26 = 60.
    QTest::newRow("13 rows") << 13 << QList<int>{2, 7, 12, 16, 21, 26, 31, 36, 41, 46, 50, 55, 60};
    QList<int> sixteen;
    // Runs 1, 5, 9 and so on to 61, which makes sixteen values, one per row.
    for (int step = 1; step <= 61; step += 4)
        sixteen << step;
    QTest::newRow("16 rows") << 16 << sixteen;
}

// Every pixel inside the frame shows its row's blend step, bar left of x = 100.
void TestVCDProgress::gradientRows() {
    QFETCH(int, height);
    QFETCH(QList<int>, steps);
    TVCDProgress gauge;
    dropCaptions(gauge);
    gauge.resize(200, height);
    gauge.ComposeBitmap();
    const QImage& image = gauge.composedImage();
    QCOMPARE(image.size(), QSize(200, height));
    // The outermost rows and columns belong to the black frame, so the gradient is checked from 1
    // to height - 2.
    for (int y = 1; y < height - 1; ++y) {
        // Step 0 would be the faded colour and higher steps move towards the full one, so the
        // gauge is palest at the top. Bar and background use the same step in a row and differ
        // only in their target colour.
        const QRgb bar = rgbOf(BlendColor(0xFFFFFF, 4227327, steps.at(y)));
        const QRgb background = rgbOf(BlendColor(0xFFFFFF, 8421504, steps.at(y)));
        for (int x = 1; x < 199; ++x)
            QCOMPARE(pixelAt(image, x, y), x < 100 ? bar : background);
    }
}

void TestVCDProgress::barWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<int>("bar");
    QTest::newRow("defaults") << 200 << qint64(50) << qint64(100) << 100;
    QTest::newRow("full") << 200 << qint64(100) << qint64(100) << 200;
    // The bar stops at the gauge's width even though the position is beyond the maximum. The
    // percentage is not limited in this way, as the caption rows show.
    QTest::newRow("three times the maximum is clipped") << 200 << qint64(300) << qint64(100) << 200;
    QTest::newRow("negative: no bar") << 200 << qint64(-15) << qint64(100) << 0;
    // A maximum of 0 has no meaningful ratio, so the bar must come out empty instead of dividing
    // by zero.
    QTest::newRow("maximum 0: no bar") << 200 << qint64(40) << qint64(0) << 0;
    QTest::newRow("counter 51 of 1000") << 1000 << qint64(51) << qint64(1000) << 51;
    // 199 * 1 / 2 is 99.5 and the fraction is dropped, so the bar covers columns 0 to 98.
    QTest::newRow("odd width truncates") << 199 << qint64(1) << qint64(2) << 99;
}

void TestVCDProgress::barWidth() {
    QFETCH(int, width);
    QFETCH(qint64, position);
    QFETCH(qint64, max);
    QFETCH(int, bar);
    TVCDProgress gauge;
    dropCaptions(gauge);
    gauge.resize(width, 16);
    gauge.setProgressMax(max);
    gauge.setProgressPosition(position);
    gauge.setColorFaded(tw::clSellers); // flat colours: every row shows the full colour
    gauge.setColorProgress(tw::clSellers);
    gauge.setColorBackground(tw::clBuyers);
    gauge.ComposeBitmap();
    const QImage& image = gauge.composedImage();
    for (int y = 1; y < 15; ++y) {
        for (int x = 1; x < width - 1; ++x) {
            // Fading from clSellers to clSellers changes nothing, so the bar has one colour in
            // each row. The background still shades from clSellers to clBuyers, and its expected
            // colour therefore depends on y. The first column with the background's colour marks
            // the end of the bar.
            const QRgb expected =
                rgbOf(x < bar ? tw::clSellers
                              : BlendColor(tw::clSellers, tw::clBuyers, gradientStepOfRow(16, y)));
            QCOMPARE(pixelAt(image, x, y), expected);
        }
    }
}

void TestVCDProgress::frameOutline_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("defaults") << QSize(200, 16);
    QTest::newRow("status bar") << QSize(1000, 13);
    // The smallest size with an inside: one pixel, at (1, 1). In the three sizes below, each pixel
    // lies on an edge and must be black.
    QTest::newRow("3 x 3") << QSize(3, 3);
    QTest::newRow("2 x 2") << QSize(2, 2);
    QTest::newRow("1 x 1") << QSize(1, 1);
    QTest::newRow("one row") << QSize(40, 1);
}

void TestVCDProgress::frameOutline() {
    QFETCH(QSize, size);
    TVCDProgress gauge;
    dropCaptions(gauge);
    gauge.resize(size);
    gauge.ComposeBitmap();
    const QImage& image = gauge.composedImage();
    QCOMPARE(image.size(), size);
    const QRgb black = qRgb(0, 0, 0);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const bool edge = x == 0 || y == 0 || x == size.width() - 1 || y == size.height() - 1;
            if (edge)
                QCOMPARE(pixelAt(image, x, y), black);
            else
                QVERIFY(pixelAt(image, x, y) != black);
        }
    }
}

void TestVCDProgress::systemColourResolvedAtPaint() {
    TVCDProgress gauge;
    dropCaptions(gauge);
    // At position 0 there is no bar, so the pixel at x = 50 shows the background.
    gauge.setProgressPosition(0);
    // A system colour names a role and not a fixed value; here it stands for the palette's Button
    // colour.
    gauge.setColorBackground(tw::clBtnFace);
    QPalette palette = gauge.palette();
    palette.setColor(QPalette::Button, QColor(10, 20, 30));
    gauge.setPalette(palette);
    gauge.ComposeBitmap();
    QCOMPARE(pixelAt(gauge.composedImage(), 50, 8),
             rgbOf(BlendColor(0xFFFFFF, tw::rgbColor(10, 20, 30), gradientStepOfRow(16, 8))));
    // The palette changes again but the colour property is not set a second time. The new shade
    // appears only if the role is looked up at each compose; a value resolved in the setter would
    // still give the first colour.
    palette.setColor(QPalette::Button, QColor(200, 100, 0));
    gauge.setPalette(palette);
    gauge.ComposeBitmap();
    QCOMPARE(pixelAt(gauge.composedImage(), 50, 8),
             rgbOf(BlendColor(0xFFFFFF, tw::rgbColor(200, 100, 0), gradientStepOfRow(16, 8))));
}

void TestVCDProgress::captions_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<TProgressType>("type");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QFont>("leftFont");
    QTest::addColumn<QFont>("rightFont");
    QTest::addColumn<QString>("rightShown");
    QTest::addColumn<QString>("leftKind"); // whole, shortened, none

    // Two sizes far apart make it visible which font a width was measured in.
    const QFont small = pixelFont(11, true);
    const QFont large = pixelFont(22);
    const QString indicator = QStringLiteral("Progress Indicator");
    const auto percent = TProgressType::ptPercent;
    const auto text = TProgressType::ptText;
    QTest::newRow("defaults, wide")
        << QSize(300, 16) << qint64(50) << qint64(100) << percent << indicator << QString() << small
        << small << QStringLiteral("50%") << QStringLiteral("whole");
    // The percentage is written as computed, without a limit at 100, while the bar stops at full
    // width.
    QTest::newRow("three times") << QSize(300, 16) << qint64(300) << qint64(100) << percent
                                 << indicator << QString() << small << small
                                 << QStringLiteral("300%") << QStringLiteral("whole");
    QTest::newRow("minus 15") << QSize(300, 16) << qint64(-15) << qint64(100) << percent
                              << indicator << QString() << small << small << QStringLiteral("-15%")
                              << QStringLiteral("whole");
    // -1 * 100 / 1000 is -0.1, which truncates towards zero. The text is "0%", neither "-1%" nor
    // "-0%".
    QTest::newRow("minus 1 of 1000")
        << QSize(300, 16) << qint64(-1) << qint64(1000) << percent << indicator << QString()
        << small << small << QStringLiteral("0%") << QStringLiteral("whole");
    QTest::newRow("maximum 0") << QSize(300, 16) << qint64(5) << qint64(0) << percent << indicator
                               << QString() << small << small << QStringLiteral("0%")
                               << QStringLiteral("whole");
    // 51 * 100 / 1000 = 5.1 gives "5%". The leading space is part of the caption and must survive
    // the fitting.
    QTest::newRow("status bar") << QSize(1000, 13) << qint64(51) << qint64(1000) << percent
                                << QStringLiteral(" buying pressure") << QString() << small << small
                                << QStringLiteral("5%") << QStringLiteral("whole");
    QTest::newRow("text mode") << QSize(300, 16) << qint64(50) << qint64(100) << text << indicator
                               << QStringLiteral("Hello") << small << small
                               << QStringLiteral("Hello") << QStringLiteral("whole");
    // A caption made of spaces leaves no ink, so the expected picture has nothing on the left.
    QTest::newRow("blank left caption")
        << QSize(300, 16) << qint64(50) << qint64(100) << percent << QStringLiteral("   ")
        << QString() << small << small << QStringLiteral("50%") << QStringLiteral("none");
    QTest::newRow("narrow, shortened")
        << QSize(110, 16) << qint64(50) << qint64(100) << percent << indicator << QString() << small
        << small << QStringLiteral("50%") << QStringLiteral("shortened");
    // The right caption takes more than the 60 pixels there are, so the room for the left one is
    // negative and it disappears altogether.
    QTest::newRow("right wider than the control")
        << QSize(60, 16) << qint64(50) << qint64(100) << text << indicator
        << QStringLiteral("A right caption far wider than the gauge") << small << small
        << QStringLiteral("A right caption far wider than the gauge") << QStringLiteral("none");
    QTest::newRow("fonts of their own")
        << QSize(400, 30) << qint64(50) << qint64(100) << percent << indicator << QString() << large
        << small << QStringLiteral("50%") << QStringLiteral("whole");
    // The same captions and fonts as in the row above, 160 pixels narrower. The room kept for
    // "100%" is measured in the 22 pixel left font although the percentage is drawn in the 11
    // pixel one. Measured in the right font, the reserve would be smaller and the left caption
    // would be cut at a different place.
    QTest::newRow("reserve measured in the left font")
        << QSize(240, 30) << qint64(50) << qint64(100) << percent << indicator << QString() << large
        << small << QStringLiteral("50%") << QStringLiteral("shortened");
}

void TestVCDProgress::captions() {
    QFETCH(QSize, size);
    QFETCH(qint64, position);
    QFETCH(qint64, max);
    QFETCH(TProgressType, type);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(QFont, leftFont);
    QFETCH(QFont, rightFont);
    QFETCH(QString, rightShown);
    QFETCH(QString, leftKind);

    TVCDProgress gauge;
    // Leaves the frame and the text as the only ink, so the whole image can be compared at once.
    whiteColours(gauge);
    gauge.resize(size);
    gauge.setProgressMax(max);
    gauge.setProgressPosition(position);
    gauge.setProgressType(type);
    gauge.setCaptionLeft(left);
    gauge.setCaptionRight(right);
    gauge.setFontLeft(leftFont);
    gauge.setFontRight(rightFont);
    gauge.ComposeBitmap();

    const QImage probe(1, 1, QImage::Format_RGB32);
    const QFontMetrics leftMetrics(leftFont, &probe);
    // In text mode the left caption gives way to the actual right caption. In percent mode it
    // gives way to "100%" whatever the current value is, so it does not change its length as the
    // percentage grows from one digit to three.
    const int room = size.width() - leftMetrics.horizontalAdvance(type == TProgressType::ptText
                                                                      ? right
                                                                      : QStringLiteral("100%"));
    // FitText() knows nothing of fonts and measures through the function it is given, here in the
    // left font. The expected text comes from this helper too, so the checks on leftKind below
    // test its answer separately.
    QString leftShown = FitText(
        left, room, [&leftMetrics](const QString& t) { return leftMetrics.horizontalAdvance(t); });
    if (leftKind == u"whole") {
        QCOMPARE(leftShown, left);
    } else if (leftKind == u"shortened") {
        // More than three characters means that at least one character of the caption stands
        // before the dots.
        QVERIFY2(leftShown.endsWith(u"...") && leftShown.size() > 3, qPrintable(leftShown));
        QVERIFY(leftMetrics.horizontalAdvance(leftShown) <= room);
    } else {
        // Whatever FitText() returned for a blank caption or for negative room, the gauge must
        // draw nothing there.
        leftShown.clear();
    }
    QCOMPARE(gauge.composedImage(),
             expectedWhiteGauge(size, leftFont, leftShown, rightFont, rightShown));
}

// Looks for ink instead of comparing with a drawn expectation, so it does not rely on FitText() or
// on expectedWhiteGauge().
void TestVCDProgress::shortenedCaptionKeepsRoomForPercent() {
    TVCDProgress gauge;
    whiteColours(gauge);
    gauge.resize(150, 16);
    const QFont font = pixelFont(11, true);
    gauge.setFontLeft(font);
    gauge.setFontRight(font);
    gauge.setCaptionLeft(QStringLiteral("Progress Indicator of the whale side"));
    gauge.ComposeBitmap();
    const QImage& image = gauge.composedImage();
    // Nothing of the left caption reaches into the room kept for "100%".
    const QImage probe(1, 1, QImage::Format_RGB32);
    const int reserved = QFontMetrics(font, &probe).horizontalAdvance(QStringLiteral("100%"));
    // Where the "50%" of the default position begins: its own width and the two pixel margin,
    // counted back from the right edge.
    const int rightStart =
        150 - QFontMetrics(font, &probe).horizontalAdvance(QStringLiteral("50%")) - 2;
    // Both searches start at the opposite end, so the first inked pixel replaces the starting
    // value.
    int leftmostInk = 150;
    int rightmostLeftInk = 0;
    for (int y = 1; y < 15; ++y) {
        for (int x = 1; x < 149; ++x) {
            if (pixelAt(image, x, y) == qRgb(255, 255, 255))
                continue;
            leftmostInk = std::min(leftmostInk, x);
            // Ink left of the percentage belongs to the left caption. One pixel of slack keeps a
            // glyph that reaches slightly beyond its measured box from being counted on the wrong
            // side.
            if (x < rightStart - 1)
                rightmostLeftInk = std::max(rightmostLeftInk, x);
        }
    }
    QVERIFY(leftmostInk >= 2);
    // The caption begins at x = 2 and may be 150 - reserved wide, so its ink has to end before 150
    // - reserved + 2.
    QVERIFY2(rightmostLeftInk < 150 - reserved + 2, qPrintable(QString::number(rightmostLeftInk)));
}

void TestVCDProgress::events_data() {
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<int>("progress");
    QTest::addColumn<bool>("complete");
    QTest::newRow("half") << qint64(50) << qint64(100) << 50 << false;
    QTest::newRow("full") << qint64(100) << qint64(100) << 100 << true;
    // The handler receives the percentage in one unsigned byte: 300 - 256 = 44. A position beyond
    // the maximum does not count as complete; the two must be equal.
    QTest::newRow("three times: 300 mod 256") << qint64(300) << qint64(100) << 44 << false;
    // -15 wraps to 256 - 15 = 241 in the unsigned byte. The caption of the same gauge reads
    // "-15%", because the text is not made from the byte.
    QTest::newRow("minus 15") << qint64(-15) << qint64(100) << 241 << false;
    QTest::newRow("minus 1 of 1000") << qint64(-1) << qint64(1000) << 0 << false;
    QTest::newRow("gauge of 1000 full") << qint64(1000) << qint64(1000) << 100 << true;
    // Equality alone decides, so 0 of 0 is complete although its percentage is 0.
    QTest::newRow("maximum 0 at 0") << qint64(0) << qint64(0) << 0 << true;
}

void TestVCDProgress::events() {
    QFETCH(qint64, position);
    QFETCH(qint64, max);
    QFETCH(int, progress);
    QFETCH(bool, complete);
    TVCDProgress gauge;
    gauge.setProgressMax(max);
    gauge.setProgressPosition(position);
    struct Call {
        QObject* sender;
        int progress;
        qint64 position;
        qint64 max;
    };
    QList<Call> progressCalls;
    QList<Call> completeCalls;
    gauge.OnProgress = [&](QObject* sender, std::uint8_t p, std::int64_t pos, std::int64_t m) {
        // The byte is widened to int here, so 241 stays 241 and compares directly with the
        // expected column.
        progressCalls.append({sender, p, pos, m});
    };
    gauge.OnComplete = [&](QObject* sender, std::int64_t pos, std::int64_t m) {
        // OnComplete passes no percentage; -1 fills the field, a value no unsigned byte can
        // produce.
        completeCalls.append({sender, -1, pos, m});
    };
    gauge.ComposeBitmap();
    // One compose gives one OnProgress call. Other tests rely on this when they use the handler to
    // count paints.
    QCOMPARE(progressCalls.size(), 1);
    QCOMPARE(progressCalls.at(0).sender, &gauge);
    QCOMPARE(progressCalls.at(0).progress, progress);
    QCOMPARE(progressCalls.at(0).position, position);
    QCOMPARE(progressCalls.at(0).max, max);
    QCOMPARE(completeCalls.size(), complete ? 1 : 0);
    if (complete) {
        QCOMPARE(completeCalls.at(0).sender, &gauge);
        QCOMPARE(completeCalls.at(0).position, position);
        QCOMPARE(completeCalls.at(0).max, max);
    }
}

void TestVCDProgress::completeFiresAtEveryPaint() {
    TVCDProgress gauge;
    gauge.setProgressPosition(100);
    int completes = 0;
    gauge.OnComplete = [&completes](QObject*, std::int64_t, std::int64_t) { ++completes; };
    // The event marks a state and not a change: it comes again with each compose while the
    // position equals the maximum. A handler that must act once has to remember that it has done
    // so.
    for (int paint = 1; paint <= 3; ++paint) {
        gauge.ComposeBitmap();
        QCOMPARE(completes, paint);
    }
    gauge.setProgressPosition(99);
    gauge.ComposeBitmap();
    QCOMPARE(completes, 3);
}

// A handler's writes count for the rest of the paint, except the percentage,
// which was computed before it ran.
void TestVCDProgress::handlersChangeStateDuringPaint() {
    const QFont font = pixelFont(11, true);
    const QSize size(300, 16);
    TVCDProgress gauge;
    whiteColours(gauge);
    gauge.resize(size);
    gauge.setFontLeft(font);
    gauge.setFontRight(font);
    gauge.setProgressPosition(100);
    int completes = 0;
    gauge.OnComplete = [&completes](QObject*, std::int64_t, std::int64_t) { ++completes; };
    // OnProgress runs before the test for completion. It moves the position from 100 to 10, so
    // OnComplete stays silent, yet the caption still reads "100%" because the percentage was taken
    // first.
    gauge.OnProgress = [&gauge](QObject*, std::uint8_t, std::int64_t, std::int64_t) {
        gauge.setProgressPosition(10);
    };
    gauge.ComposeBitmap();
    QCOMPARE(completes, 0);
    QCOMPARE(gauge.composedImage(),
             expectedWhiteGauge(size, font, QStringLiteral("Progress Indicator"), font,
                                QStringLiteral("100%")));

    // The caption mode and the right caption are read after the handler returns, so both writes
    // show in this same compose and not in the next one.
    gauge.OnProgress = [&gauge](QObject*, std::uint8_t, std::int64_t, std::int64_t) {
        gauge.setProgressType(TProgressType::ptText);
        gauge.setCaptionRight(QStringLiteral("Done"));
    };
    gauge.ComposeBitmap();
    QCOMPARE(gauge.composedImage(),
             expectedWhiteGauge(size, font, QStringLiteral("Progress Indicator"), font,
                                QStringLiteral("Done")));
}

void TestVCDProgress::handlerExceptionAbandonsPaint() {
    TVCDProgress gauge;
    int completes = 0;
    gauge.setProgressPosition(100);
    gauge.OnComplete = [&completes](QObject*, std::int64_t, std::int64_t) { ++completes; };
    gauge.OnProgress = [](QObject*, std::uint8_t, std::int64_t, std::int64_t) {
        throw std::runtime_error("handler failed");
    };
    // A direct call lets the exception through to the caller. The position equals the maximum, so
    // the zero below shows that the rest of the compose, OnComplete included, was skipped.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, gauge.ComposeBitmap());
    QCOMPARE(completes, 0);
    // Through the widget's own paint the failure stays inside the control.
    QTest::ignoreMessage(QtWarningMsg, "TVCDProgress: paint abandoned: handler failed");
    // grab() goes through the paint event, and Qt does not support exceptions passing through its
    // event handling. The gauge must catch it there and log a warning; the test fails if the
    // announced message does not come.
    gauge.grab();
}

void TestVCDProgress::screenShowsComposedImage() {
    TVCDProgress gauge;
    gauge.setFontLeft(pixelFont(11, true));
    gauge.setFontRight(pixelFont(11, true));
    // QImage's comparison takes the pixel format into account, so the grabbed image is converted
    // to the format of the composed one first.
    const QImage screen = gauge.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(screen, gauge.composedImage());
}

using Setter = std::function<void(TVCDProgress&)>;
// Makes the function type usable as a test column, so a row can carry the change itself and the
// test body applies it to a gauge.
Q_DECLARE_METATYPE(Setter)

void TestVCDProgress::settersRepaintLater_data() {
    // Each row must alter the picture of a gauge in text mode with "R" on the right, because the
    // body ends by asking for a different image. A setter that writes the value already there
    // would fail.
    QTest::addColumn<Setter>("setter");
    QTest::newRow("ProgressType") << Setter(
        [](TVCDProgress& g) { g.setProgressType(TProgressType::ptPercent); });
    QTest::newRow("FontLeft size") << Setter([](TVCDProgress& g) { g.setFontLeft(pixelFont(19)); });
    QTest::newRow("FontRight") << Setter([](TVCDProgress& g) { g.setFontRight(pixelFont(9)); });
    QTest::newRow("CaptionLeft") << Setter(
        [](TVCDProgress& g) { g.setCaptionLeft(QStringLiteral(" selling pressure")); });
    QTest::newRow("CaptionRight") << Setter(
        [](TVCDProgress& g) { g.setCaptionRight(QStringLiteral("x")); });
    // 50 of 1000 instead of 50 of 100 shortens the bar from 100 pixels to 10.
    QTest::newRow("ProgressMax") << Setter([](TVCDProgress& g) { g.setProgressMax(1000); });
    QTest::newRow("ProgressPosition") << Setter([](TVCDProgress& g) { g.setProgressPosition(51); });
    QTest::newRow("ColorBackground")
        << Setter([](TVCDProgress& g) { g.setColorBackground(tw::clBuyers); });
    QTest::newRow("ColorProgress")
        << Setter([](TVCDProgress& g) { g.setColorProgress(tw::clSellers); });
    QTest::newRow("ColorFaded") << Setter([](TVCDProgress& g) { g.setColorFaded(tw::clSilver); });
}

// Writing a property paints nothing at once; the paint follows from the event loop.
void TestVCDProgress::settersRepaintLater() {
    QFETCH(Setter, setter);
    TVCDProgress gauge;
    // Starting in text mode makes the ProgressType row a real change and lets the CaptionRight row
    // show.
    gauge.setProgressType(TProgressType::ptText);
    gauge.setCaptionRight(QStringLiteral("R"));
    int paints = 0;
    gauge.OnProgress = [&paints](QObject*, std::uint8_t, std::int64_t, std::int64_t) { ++paints; };
    gauge.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gauge));
    QTRY_VERIFY_WITH_TIMEOUT(paints > 0, 5000);
    // Kept as a copy, because the gauge composes its next picture before the two are compared.
    const QImage before = gauge.composedImage();
    const int painted = paints;
    setter(gauge);
    // No event has been processed since the setter ran, so a higher count would mean that the
    // setter painted directly. Several writes in a row could then no longer share one paint.
    QCOMPARE(paints, painted);
    QTRY_VERIFY_WITH_TIMEOUT(paints > painted, 5000);
    QVERIFY(gauge.composedImage() != before);
}

void TestVCDProgress::positionStepsPaintOnlyWhatShows_data() {
    QTest::addColumn<TProgressType>("type");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<QRect>("painted"); // empty: no paint
    // 50 pixels for 1000 steps: a percent every 10 steps, a pixel every 20.
    const QRect whole(0, 0, 50, 16);
    QTest::newRow("same pixel, same percent")
        << TProgressType::ptPercent << 500LL << 501LL << QRect();
    QTest::newRow("same position") << TProgressType::ptPercent << 500LL << 500LL << QRect();
    // Both positions give a bar of 25 pixels, but the text goes from 50% to 51%.
    QTest::newRow("same pixel, next percent")
        << TProgressType::ptPercent << 509LL << 510LL << whole;
    QTest::newRow("text mode, next percent only")
        << TProgressType::ptText << 509LL << 510LL << QRect();
    // 519 * 50 / 1000 = 25 and 520 * 50 / 1000 = 26, so column 25 alone turns from background to
    // bar.
    QTest::newRow("text mode, one pixel up")
        << TProgressType::ptText << 519LL << 520LL << QRect(25, 0, 1, 16);
    // The bar shrinks from 26 to 23 pixels, which hands columns 23, 24 and 25 back to the
    // background.
    QTest::newRow("text mode, three pixels down")
        << TProgressType::ptText << 520LL << 460LL << QRect(23, 0, 3, 16);
    // 990 gives 49 pixels and 5000 is held at the full 50, so one column is left to paint.
    QTest::newRow("text mode, past the end")
        << TProgressType::ptText << 990LL << 5000LL << QRect(49, 0, 1, 16);
    // Both positions have an empty bar, and -0.1% truncates to the same "0%", so nothing on the
    // screen changes.
    QTest::newRow("below zero") << TProgressType::ptPercent << 0LL << -1LL << QRect();
    // The bar grows from 3 to 5 pixels beneath the text. The part of the caption that crosses
    // columns 3 and 4 has to be drawn again with them.
    QTest::newRow("text mode, under the left caption")
        << TProgressType::ptText << 60LL << 100LL << QRect(3, 0, 2, 16);
    QTest::newRow("text mode, under the right caption")
        << TProgressType::ptText << 940LL << 960LL << QRect(47, 0, 1, 16);
}

// The stream moves the gauge by one step per trade; a step must repaint
// what it changes on the screen and nothing more.
void TestVCDProgress::positionStepsPaintOnlyWhatShows() {
    QFETCH(TProgressType, type);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(QRect, painted);
    TVCDProgress gauge;
    gauge.setFixedSize(50, 16);
    gauge.setProgressType(type);
    gauge.setCaptionRight(QStringLiteral("R"));
    gauge.setProgressMax(1000);
    gauge.setProgressPosition(from);
    tw::test::PaintRecorder paints;
    // The filter sees the paint events before the gauge does, which gives the area of each one as
    // Qt delivers it.
    gauge.installEventFilter(&paints);
    gauge.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gauge));
    QTRY_VERIFY_WITH_TIMEOUT(!paints.rects.isEmpty(), 5000);
    // Leaves time for further paints caused by showing the window, so that they are cleared here
    // and not charged to the step.
    QTest::qWait(20);
    paints.clear();
    gauge.setProgressPosition(to);
    // The new position is stored at once, even when the step needs no paint.
    QCOMPARE(gauge.ProgressPosition(), to);
    // That nothing was painted can only be seen by waiting; a polling check would succeed before a
    // late paint arrived.
    QTest::qWait(50);
    QCOMPARE(paints.rects, painted.isEmpty() ? QList<QRect>{} : QList<QRect>{painted});
    // The window, painted in part, shows what a gauge composed at once would.
    TVCDProgress fresh;
    fresh.resize(gauge.size());
    fresh.setProgressType(type);
    fresh.setCaptionRight(QStringLiteral("R"));
    fresh.setProgressMax(1000);
    fresh.setProgressPosition(to);
    fresh.ComposeBitmap();
    // Reads the pixels already on the screen. grab() would render the gauge afresh and hide a
    // column that the partial paint had missed.
    const QImage screen =
        gauge.screen()->grabWindow(gauge.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(screen, fresh.composedImage());
    // The gauge's own image must be up to date as well, including the rows where the step caused
    // no paint.
    QCOMPARE(gauge.composedImage(), fresh.composedImage());
}

void TestVCDProgress::reusedGaugeComposesLikeANewOne_data() {
    QTest::addColumn<Setter>("setter");
    QTest::newRow("wider") << Setter([](TVCDProgress& g) { g.resize(260, 16); });
    // A new height changes the number of rows, so shading kept for 16 rows cannot be used again
    // for 40.
    QTest::newRow("taller") << Setter([](TVCDProgress& g) { g.resize(200, 40); });
    QTest::newRow("ColorFaded") << Setter([](TVCDProgress& g) { g.setColorFaded(tw::clSilver); });
    QTest::newRow("ColorBackground")
        << Setter([](TVCDProgress& g) { g.setColorBackground(tw::clBuyers); });
    QTest::newRow("ColorProgress")
        << Setter([](TVCDProgress& g) { g.setColorProgress(tw::clSellers); });
    // The bar grows from 200 * 300 / 1000 = 60 pixels to 174, and the text changes from "30%" to
    // "87%".
    QTest::newRow("Position") << Setter([](TVCDProgress& g) { g.setProgressPosition(870); });
    QTest::newRow("CaptionLeft") << Setter([](TVCDProgress& g) {
        g.setCaptionLeft(QStringLiteral(" selling pressure over the last whale window"));
    });
    QTest::newRow("FontLeft") << Setter([](TVCDProgress& g) { g.setFontLeft(pixelFont(15)); });
    // The right caption replaces the fixed "100%" reserve, so the left caption has to be fitted
    // again although neither its text nor its font changed.
    QTest::newRow("text mode, long right caption") << Setter([](TVCDProgress& g) {
        g.setProgressType(TProgressType::ptText);
        g.setCaptionRight(QStringLiteral("a long right caption"));
    });
}

// Shading and the fitted caption are kept between paints; whatever changes
// must still show as it would on a gauge composed for the first time.
void TestVCDProgress::reusedGaugeComposesLikeANewOne() {
    QFETCH(Setter, setter);
    // Shared by both gauges, so they differ only in whether a picture was composed before the
    // setter ran.
    const auto setUp = [](TVCDProgress& g) {
        g.resize(200, 16);
        g.setFontLeft(pixelFont(11));
        g.setFontRight(pixelFont(11, true));
        g.setCaptionLeft(QStringLiteral(" buying pressure over the last whale window"));
        g.setProgressMax(1000);
        g.setProgressPosition(300);
    };
    TVCDProgress reused;
    setUp(reused);
    // Fills whatever the gauge keeps between paints with values for the old state; without this
    // compose nothing could be out of date.
    reused.ComposeBitmap();
    const QImage first = reused.composedImage();
    setter(reused);
    reused.ComposeBitmap();
    TVCDProgress fresh;
    setUp(fresh);
    setter(fresh);
    fresh.ComposeBitmap();
    // Guards the comparison below: a setter without visible effect would make the two gauges agree
    // and prove nothing.
    QVERIFY(reused.composedImage() != first);
    QCOMPARE(reused.composedImage(), fresh.composedImage());
}

void TestVCDProgress::clickSignals() {
    TVCDProgress gauge;
    QSignalSpy clicks(&gauge, &TVCDProgress::clicked);
    QTest::mouseClick(&gauge, Qt::LeftButton, {}, QPoint(20, 8));
    QCOMPARE(clicks.size(), 1);
    // The count stays at 1, so the right button does not emit clicked(). Mouse events are sent
    // straight to the widget, which need not be shown.
    QTest::mouseClick(&gauge, Qt::RightButton, {}, QPoint(20, 8));
    QCOMPARE(clicks.size(), 1);
}

// Creates the application object before the tests run, which widgets and fonts need. The class
// with Q_OBJECT is defined in this .cpp, so its moc output is included below, after the
// definition.
QTEST_MAIN(TestVCDProgress)
#include "tst_vcdprogress.moc"
