// SPDX-License-Identifier: GPL-3.0-or-later
#include "FitText.h"
#include "GaugeMath.h"

#include <QTest>
#include <algorithm>
#include <limits>

using namespace tw::gauge;

namespace {

// Ten pixels per code point; a lone surrogate makes the text unmeasurably wide
// so that a split character can never "fit".
int fixedWidth(const QString& text) {
    // Walks UTF-16 units rather than characters, because a half left over from a cut pair can only
    // be seen at this level.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return 1'000'000;
            // Steps over the low half of a whole pair; without this the next pass would take it
            // for a lone one and return the million.
            ++i;
        } else if (text.at(i).isLowSurrogate()) {
            return 1'000'000;
        }
    }
    return static_cast<int>(codePointCount(text)) * 10;
}

} // namespace

// Checks the gauge's arithmetic and caption fitting with plain numbers. Qt Test runs a slot once
// for each row that the slot of the same name ending in _data adds, so the column names there must
// match the QFETCH names. The slots without such a partner sweep many inputs in loops or check a
// few fixed values.
class TestGaugeMath : public QObject {
    Q_OBJECT
private slots:
    void mulDiv_data();
    void mulDiv();
    void blendColor_data();
    void blendColor();
    void blendEndsExact();
    void rowSteps_data();
    void rowSteps();
    void rowStepsMatchBands();
    void barWidth_data();
    void barWidth();
    void percent_data();
    void percent();
    void captionPlaces();
    void fitText_data();
    void fitText();
    void fitTextCountsMeasures();
    void blankCaption_data();
    void blankCaption();
};

// Pins a * b / c rounded to nearest, with halves going away from zero whatever the signs: 5 * -1 /
// 2 is -2.5 and gives -3. A zero divisor or a result too big for an int gives -1, which is also a
// normal result (-1 * 1 / 2), so -1 alone does not prove a failure.
void TestGaugeMath::mulDiv_data() {
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("expected");
    QTest::newRow("exact") << 63 << 2 << 63 << 2;
    QTest::newRow("13*1/63 rounds down") << 13 << 1 << 63 << 0;
    QTest::newRow("13*3/63 rounds up") << 13 << 3 << 63 << 1;
    QTest::newRow("half rounds away from zero") << 1 << 1 << 2 << 1;
    QTest::newRow("3/2 rounds to 2") << 3 << 1 << 2 << 2;
    QTest::newRow("negative half away from zero") << -1 << 1 << 2 << -1;
    QTest::newRow("negative 5/2") << 5 << -1 << 2 << -3;
    QTest::newRow("negative divisor") << 5 << 1 << -2 << -3;
    QTest::newRow("both negative") << -5 << 1 << -2 << 3;
    // The product, 6,000,000,000, does not fit in 32 bits although the quotient does, so the
    // multiplication has to be done wider than int.
    QTest::newRow("64-bit product") << 2'000'000'000 << 3 << 4 << 1'500'000'000;
    QTest::newRow("divide by zero") << 7 << 3 << 0 << -1;
    QTest::newRow("overflow") << std::numeric_limits<int>::max() << 2 << 1 << -1;
    QTest::newRow("16 rows band 63") << 16 << 63 << 63 << 16;
}

void TestGaugeMath::mulDiv() {
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, expected);
    QCOMPARE(MulDiv(a, b, c), expected);
}

// Colours hold red in the lowest byte and blue in the third. Each byte moves by its own (end -
// start) * step / 63, truncated toward zero.
void TestGaugeMath::blendColor_data() {
    QTest::addColumn<quint32>("start");
    QTest::addColumn<quint32>("end");
    QTest::addColumn<int>("step");
    QTest::addColumn<quint32>("expected");
    // 255 + (-255 * 1) div 63 = 255 - 4 (truncated toward zero, not floored).
    QTest::newRow("white to black step 1") << 0xFFFFFFu << 0x000000u << 1 << 0xFBFBFBu;
    QTest::newRow("black to white step 1") << 0x000000u << 0xFFFFFFu << 1 << 0x040404u;
    // Step 31 of 63 differs per byte: 255 - 93 = 162 (A2), 255 - 62 = 193 (C1), and the lowest
    // byte stays 255.
    QTest::newRow("bytes independent") << 0xFFFFFFu << 0x4080FFu << 31 << 0xA2C1FFu;
    // Blue 255 stays, green 255 + (167-255)*62 div 63 = 169, red 255 + (79-255)*62 div 63 = 82.
    QTest::newRow("white to buyers step 62") << 0xFFFFFFu << 16754511u << 62 << 0xFFA952u;
    // Only the low three bytes blend: 15 + (-15 * 40) / 63 = 15 - 9 = 6, and neither top byte
    // reaches the result.
    QTest::newRow("top bytes dropped") << 0xFF00000Fu << 0x7F000000u << 40 << 0x000006u;
}

void TestGaugeMath::blendColor() {
    QFETCH(quint32, start);
    QFETCH(quint32, end);
    QFETCH(int, step);
    QFETCH(quint32, expected);
    QCOMPARE(BlendColor(start, end, step), expected);
}

// At step 63 the factor 63 / 63 leaves no remainder to truncate, so the end colour must come out
// exactly, for rising and falling bytes alike.
void TestGaugeMath::blendEndsExact() {
    const quint32 colours[] = {0x000000u, 0xFFFFFFu, 0x808080u, 16754511u, 2255615u, 0x123456u};
    for (quint32 s : colours) {
        for (quint32 e : colours) {
            QCOMPARE(BlendColor(s, e, 0), s);
            QCOMPARE(BlendColor(s, e, 63), e);
        }
    }
}

void TestGaugeMath::rowSteps_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<int>>("steps");
    // Band i covers the rows from MulDiv(13, i, 63) up to, but not including, MulDiv(13, i + 1,
    // 63). Bands 0 and 1 are empty here; band 2 runs from 26/63, rounded to 0, to 39/63, rounded
    // to 1, so row 0 gets step 2.
    QTest::newRow("13 rows") << 13 << QList<int>{2, 7, 12, 16, 21, 26, 31, 36, 41, 46, 50, 55, 60};
    QList<int> sixteen;
    for (int step = 1; step <= 61; step += 4)
        sixteen << step;
    QTest::newRow("16 rows") << 16 << sixteen;
    QList<int> sixtyThree;
    for (int step = 0; step < 63; ++step)
        sixtyThree << step;
    QTest::newRow("63 rows, one band each") << 63 << sixtyThree;
}

void TestGaugeMath::rowSteps() {
    QFETCH(int, height);
    QFETCH(QList<int>, steps);
    // A failed QCOMPARE leaves the function, so this also keeps steps.at(y) in range below.
    QCOMPARE(steps.size(), height);
    for (int y = 0; y < height; ++y)
        QCOMPARE(gradientStepOfRow(height, y), steps.at(y));
}

// The shortcut agrees with painting all 64 bands in order into a column.
void TestGaugeMath::rowStepsMatchBands() {
    // The heights cover both cases: below 63 some bands get no row (at height 1 only band 31
    // does), above it some bands span several rows.
    for (int height = 1; height <= 200; ++height) {
        // Starts at -1 so that a row no band covers cannot pass for step 0.
        QList<int> column(height, -1);
        for (int i = 0; i < GradientSteps; ++i)
            for (int y = MulDiv(height, i, 63); y < std::min(height, MulDiv(height, i + 1, 63));
                 ++y)
                column[y] = i;
        for (int y = 0; y < height; ++y)
            QCOMPARE(gradientStepOfRow(height, y), column.at(y));
        // Band 63 would start at MulDiv(height, 63, 63), which is the height itself, so it never
        // gets a row and the pure end colour is not reached.
        QVERIFY(gradientStepOfRow(height, height - 1) <= 62);
    }
}

// The width is width * position / max, truncated toward zero and not clamped: a position beyond
// the maximum gives more than the full width, a negative one a negative width. A zero maximum
// gives 0 instead of a division.
void TestGaugeMath::barWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<int>("expected");
    QTest::newRow("defaults") << 200 << qint64(50) << qint64(100) << 100;
    QTest::newRow("truncates") << 199 << qint64(50) << qint64(100) << 99;
    QTest::newRow("full") << 200 << qint64(100) << qint64(100) << 200;
    QTest::newRow("three times") << 200 << qint64(300) << qint64(100) << 600;
    QTest::newRow("negative") << 200 << qint64(-15) << qint64(100) << -30;
    QTest::newRow("no maximum") << 200 << qint64(40) << qint64(0) << 0;
    QTest::newRow("counter 51 of 1000") << 1000 << qint64(51) << qint64(1000) << 51;
    QTest::newRow("64-bit product")
        << 1000 << qint64(4'000'000'000) << qint64(4'000'000'000) << 1000;
    // The quotient 4294967301 is too big for an int; its low 32 bits, 5, are what remains.
    QTest::newRow("low 32 bits") << 1 << qint64(0x1'0000'0005) << qint64(1) << 5;
}

void TestGaugeMath::barWidth() {
    QFETCH(int, width);
    QFETCH(qint64, position);
    QFETCH(qint64, max);
    QFETCH(int, expected);
    // The qualified name is needed because inside this class plain barWidth finds the test slot,
    // not the function under test.
    QCOMPARE(tw::gauge::barWidth(width, position, max), expected);
}

// The percentage truncates toward zero and is not limited to 0..100. The progress value is its low
// byte: 300 - 256 = 44, and -15 + 256 = 241.
void TestGaugeMath::percent_data() {
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<qint64>("percent");
    QTest::addColumn<int>("progress");
    QTest::newRow("half") << qint64(50) << qint64(100) << qint64(50) << 50;
    QTest::newRow("full") << qint64(100) << qint64(100) << qint64(100) << 100;
    QTest::newRow("three times") << qint64(300) << qint64(100) << qint64(300) << 44;
    QTest::newRow("minus 15") << qint64(-15) << qint64(100) << qint64(-15) << 241;
    QTest::newRow("minus 1 of 1000") << qint64(-1) << qint64(1000) << qint64(0) << 0;
    QTest::newRow("51 of 1000") << qint64(51) << qint64(1000) << qint64(5) << 5;
    QTest::newRow("49 of 1000") << qint64(49) << qint64(1000) << qint64(4) << 4;
    QTest::newRow("no maximum") << qint64(7) << qint64(0) << qint64(0) << 0;
}

void TestGaugeMath::percent() {
    QFETCH(qint64, position);
    QFETCH(qint64, max);
    QFETCH(qint64, percent);
    QFETCH(int, progress);
    QCOMPARE(percentOf(position, max), percent);
    QCOMPARE(int(progressByte(percentOf(position, max))), progress);
}

// The top is half the spare height, with halves rounded away from zero: 3 / 2 gives 2 and -7 / 2
// gives -4. The right caption ends 2 pixels before the edge: 200 - 30 - 2 = 168. A caption larger
// than its space gets a negative place, not zero.
void TestGaugeMath::captionPlaces() {
    QCOMPARE(captionTop(13, 13), 0);
    QCOMPARE(captionTop(16, 13), 2);
    QCOMPARE(captionTop(13, 20), -4);
    QCOMPARE(rightCaptionLeft(200, 30), 168);
    QCOMPARE(rightCaptionLeft(50, 80), -32);
}

// Shortening drops characters from the end and adds three dots; once one character is left the
// dots go one by one, then that character. At ten pixels each, "Progr..." needs 80, so a width of
// 79 gives "Prog...".
void TestGaugeMath::fitText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    const QString progress = QStringLiteral("Progress");
    QTest::newRow("fits unchanged") << progress << 80 << progress;
    QTest::newRow("fits with room") << progress << 500 << progress;
    QTest::newRow("one short") << progress << 79 << QStringLiteral("Prog...");
    QTest::newRow("P...") << progress << 40 << QStringLiteral("P...");
    QTest::newRow("P..") << progress << 39 << QStringLiteral("P..");
    QTest::newRow("P.") << progress << 25 << QStringLiteral("P.");
    QTest::newRow("P") << progress << 10 << QStringLiteral("P");
    QTest::newRow("nothing") << progress << 9 << QString();
    QTest::newRow("zero") << progress << 0 << QString();
    QTest::newRow("negative") << progress << -120 << QString();
    QTest::newRow("empty fits") << QString() << 0 << QString();
    QTest::newRow("empty, negative") << QString() << -1 << QString();
    QTest::newRow("blank kept") << QStringLiteral(" buying pressure") << 160
                                << QStringLiteral(" buying pressure");
    QTest::newRow("blank shortened")
        << QStringLiteral(" buying pressure") << 70 << QStringLiteral(" buy...");
    // Characters are code points: a pair of UTF-16 units goes at once.
    const QString chart = QString::fromUtf8("\xF0\x9F\x93\x88"); // U+1F4C8, two UTF-16 units
    QTest::newRow("code point with dots") << chart.repeated(5) << 45 << chart + u"...";
    QTest::newRow("one code point is one character") << chart + chart << 15 << chart;
    QTest::newRow("accented") << QString::fromUtf8("Prüfung") << 60 << QString::fromUtf8("Prü...");
}

void TestGaugeMath::fitText() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, expected);
    const QString fitted = FitText(text, width, fixedWidth);
    QCOMPARE(fitted, expected);
    // A negative width counts as 0 here, since even the empty result measures 0.
    QVERIFY(fixedWidth(fitted) <= std::max(width, 0));
}

// One measure for the whole text, then one per removed character, plus the
// checks that end each loop.
void TestGaugeMath::fitTextCountsMeasures() {
    int calls = 0;
    const auto counting = [&calls](const QString& text) {
        ++calls;
        return fixedWidth(text);
    };
    // Text that fits is returned after a single measure, with no dotted form tried.
    QCOMPARE(FitText(QStringLiteral("Progress"), 80, counting), QStringLiteral("Progress"));
    QCOMPARE(calls, 1);
    calls = 0;
    // The whole text; Progress... Progres... Progre... Progr... Prog... (fits); the result.
    QCOMPARE(FitText(QStringLiteral("Progress"), 70, counting), QStringLiteral("Prog..."));
    QCOMPARE(calls, 1 + 5 + 1);
}

void TestGaugeMath::blankCaption_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("blank");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("blanks") << QStringLiteral("    ") << true;
    QTest::newRow("controls") << QStringLiteral("\t\r\n ") << true;
    QTest::newRow("leading blank") << QStringLiteral(" buying pressure") << false;
    // QChar::isSpace accepts U+00A0, so a blank test built on it or on QString::trimmed would fail
    // this row.
    QTest::newRow("no-break space counts as text") << QString(QChar(0xA0)) << false;
}

void TestGaugeMath::blankCaption() {
    QFETCH(QString, text);
    QFETCH(bool, blank);
    QCOMPARE(isBlankCaption(text), blank);
}

// No application object is created; none is needed while widths come from fixedWidth and not from
// real fonts.
QTEST_APPLESS_MAIN(TestGaugeMath)
#include "tst_gauge_math.moc"
