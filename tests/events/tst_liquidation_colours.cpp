// SPDX-License-Identifier: GPL-3.0-or-later
// Liquidation rows' colours: which texts take them, that they are none of
// the sentiment colours, and that their text is readable (WCAG 2 contrast).

#include "CellStyle.h"
#include "LiquidationColours.h"

#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Scales an 8-bit channel to 0..1 and undoes its gamma. Dark values take the straight-line branch:
// 10 / 255 = 0.0392 still does, while 11 / 255 = 0.0431 goes through the power.
double channel(int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1.
double luminance(tw::TColor c) {
    return 0.2126 * channel(tw::colorRed(c)) + 0.7152 * channel(tw::colorGreen(c)) +
           0.0722 * channel(tw::colorBlue(c));
}

// Taking the larger luminance as the numerator makes the order of the arguments irrelevant. The
// result runs from 1 for equal colours to 1.05 / 0.05 = 21 for black on white; the 0.05 also keeps
// the divisor above zero.
double contrast(tw::TColor a, tw::TColor b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class TestLiquidationColours : public QObject {
    Q_OBJECT
private slots:
    void texts_data();
    void texts();
    void readableAndApart();
};

void TestLiquidationColours::texts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("coloured");
    QTest::addColumn<uint>("background");
    QTest::addColumn<uint>("textColor");
    // Read from a default CellStyle, so the rows that must stay uncoloured expect an untouched
    // cell whatever the defaults are.
    const uint keep = uint{tw::CellStyle{}.background};
    const uint keepText = uint{tw::CellStyle{}.textColor};
    QTest::newRow("one long") << u"Long liquidated"_s << true << uint{tw::clLongsLiquidated}
                              << uint{tw::clWhite};
    QTest::newRow("a long cascade") << u"Longs liquidated: 14 orders, 3.2 M USD in 6 s"_s << true
                                    << uint{tw::clLongsLiquidated} << uint{tw::clWhite};
    QTest::newRow("one short") << u"Short liquidated"_s << true << uint{tw::clShortsLiquidated}
                               << uint{tw::clBlack};
    QTest::newRow("a short cascade") << u"Shorts liquidated: 3 orders, 450 K USD in 2 s"_s << true
                                     << uint{tw::clShortsLiquidated} << uint{tw::clBlack};
    QTest::newRow("a round time") << u"00:00:11"_s << false << keep << keepText;
    QTest::newRow("a signal") << u"TRADINGVIEW"_s << false << keep << keepText;
    // Differs from the first row only in its capital, which pins the match as case-sensitive.
    QTest::newRow("lower case is not ours") << u"long liquidated"_s << false << keep << keepText;
}

void TestLiquidationColours::texts() {
    QFETCH(QString, text);
    QFETCH(bool, coloured);
    QFETCH(uint, background);
    QFETCH(uint, textColor);
    tw::CellStyle cell;
    QCOMPARE(tw::applyLiquidationColours(text, cell), coloured);
    QCOMPARE(uint{cell.background}, background);
    QCOMPARE(uint{cell.textColor}, textColor);
    // Bold goes with the colours; for a text that is not matched this also needs a default cell
    // not to be bold.
    QCOMPARE(cell.bold, coloured);
}

void TestLiquidationColours::readableAndApart() {
    tw::CellStyle longs, shorts;
    // The results are not checked here, but if neither text matched, both cells would keep the
    // same default background and the last check would fail.
    tw::applyLiquidationColours(u"Long liquidated", longs);
    tw::applyLiquidationColours(u"Short liquidated", shorts);
    QVERIFY2(contrast(longs.background, longs.textColor) >= 4.5,
             qPrintable(QString::number(contrast(longs.background, longs.textColor))));
    QVERIFY2(contrast(shorts.background, shorts.textColor) >= 4.5,
             qPrintable(QString::number(contrast(shorts.background, shorts.textColor))));
    // None of the sentiment or signal backgrounds, nor the list's own.
    const std::array<tw::TColor, 6> taken{tw::clBuyers, tw::clSellers, tw::clWhite,
                                          tw::clSilver, 33023,         16753920};
    // QVERIFY returns from the function at its first failure, so later colours are then not
    // compared.
    for (const tw::TColor c : taken) {
        QVERIFY(longs.background != c);
        QVERIFY(shorts.background != c);
    }
    QVERIFY(longs.background != shorts.background);
}

QTEST_APPLESS_MAIN(TestLiquidationColours)
#include "tst_liquidation_colours.moc"
