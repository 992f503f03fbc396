// SPDX-License-Identifier: GPL-3.0-or-later
#include "CellStyle.h"
#include "SentimentColours.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A TColor keeps red in the low byte and blue in the high one. 33023 is 0x0080FF, so red 255,
// green 128, blue 0; read as RGB it would come out blue.
constexpr tw::TColor Orange = 33023;  // SHORT
constexpr tw::TColor Blue = 16753920; // LONG

} // namespace

Q_DECLARE_METATYPE(tw::TColor)

class TestEventColouringRules : public QObject {
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
    void onlyNamedPropertiesChange();
};

void TestEventColouringRules::rules_data() {
    QTest::addColumn<QString>("sentiment");
    QTest::addColumn<QString>("side");
    // Colours travel as uint, and QFETCH must name the same type. The braces in uint{bg} below
    // would stop the build if the conversion could lose bits.
    QTest::addColumn<uint>("background");
    QTest::addColumn<uint>("textColor");
    QTest::addColumn<bool>("bold");

    // Arguments follow the column order: s4 fills the sentiment column, s3 the side column.
    const auto row = [](const char* name, const QString& s4, const QString& s3, tw::TColor bg,
                        tw::TColor fg, bool bold) {
        QTest::newRow(name) << s4 << s3 << uint{bg} << uint{fg} << bold;
    };
    const QString none;
    // clang-format off
    row("1 Bearish",            u"Bearish"_s,           none, tw::clSellers, tw::clWhite, false);
    row("2 Extremely Bearish",  u"Extremely Bearish"_s, none, tw::clSellers, tw::clWhite, false);
    row("3 Insanely Bearish",   u"Insanely Bearish"_s,  none, tw::clSellers, tw::clWhite, false);
    row("4 Bearish Rampage",    u"Bearish Rampage"_s,   none, tw::clSellers, tw::clWhite, false);
    // The strongest bearish text differs from the four above it: black instead of white, and bold.
    row("5 Raging Bear",        u"Raging Bear"_s,       none, tw::clSellers, tw::clBlack, true);
    row("6 Bullish",            u"Bullish"_s,           none, tw::clBuyers,  tw::clBlack, false);
    row("7 Extremely Bullish",  u"Extremely Bullish"_s, none, tw::clBuyers,  tw::clBlack, false);
    row("8 Insanely Bullish",   u"Insanely Bullish"_s,  none, tw::clBuyers,  tw::clBlack, false);
    row("9 Bullish Rampage",    u"Bullish Rampage"_s,   none, tw::clBuyers,  tw::clBlack, false);
    row("10 Raging Bull",       u"Raging Bull"_s,       none, tw::clBuyers,  tw::clBlack, true);
    row("11 Borish",            u"Borish"_s,            none, tw::clWhite,   tw::clBlack, false);
    // "sell it" matches no sentiment rule, so the whole look comes from the side. The LONG row
    // works the same way.
    row("12 SHORT",             u"sell it"_s, u"SHORT"_s,     Orange,        tw::clBlack, true);
    row("13 LONG",              u"buy it"_s,  u"LONG"_s,      Blue,          tw::clBlack, true);
    // Rules are tested on their own: a later background wins, earlier white text stays.
    row("Bearish under LONG",   u"Bearish"_s, u"LONG"_s,      Blue,          tw::clWhite, true);
    // Both rules apply here: the side's orange replaces the buyers' background, while black and
    // bold are asked for by either row alone.
    row("Raging Bull under SHORT", u"Raging Bull"_s, u"SHORT"_s, Orange,     tw::clBlack, true);
    // Exact, case-sensitive, whole text.
    row("lower case",           u"bullish"_s,           none, tw::clSilver,  tw::clBlack, false);
    row("trailing blank",       u"Bullish "_s,          none, tw::clSilver,  tw::clBlack, false);
    row("long in lower case",   u"x"_s,       u"long"_s,      tw::clSilver,  tw::clBlack, false);
    row("error row",            u"bad json"_s, u"signal"_s,   tw::clSilver,  tw::clBlack, false);
    // With no rule matching, the expected values are the look of a freshly made CellStyle.
    row("empty",                none,                   none, tw::clSilver,  tw::clBlack, false);
    // clang-format on
}

void TestEventColouringRules::rules() {
    QFETCH(QString, sentiment);
    QFETCH(QString, side);
    QFETCH(uint, background);
    QFETCH(uint, textColor);
    QFETCH(bool, bold);
    // A new cell for each row keeps one row's colours out of the next and gives the unmatched rows
    // their silver, black and plain look.
    tw::CellStyle cell;
    tw::applySentimentColours(sentiment, side, cell);
    QCOMPARE(cell.background, background);
    QCOMPARE(cell.textColor, textColor);
    QCOMPARE(cell.bold, bold);
}

void TestEventColouringRules::onlyNamedPropertiesChange() {
    // A cell that does not start from the list's look keeps what no rule names.
    tw::CellStyle cell{0x123456, 0x654321, true};
    // "Bullish" names just a background. The black, plain text expected for it in the table comes
    // from the cell's defaults, which this test replaces with other values to tell the two apart.
    tw::applySentimentColours(u"Bullish", u"", cell);
    QCOMPARE(cell.background, tw::clBuyers);
    QCOMPARE(cell.textColor, 0x654321u);
    QVERIFY(cell.bold);
}

QTEST_APPLESS_MAIN(TestEventColouringRules)
#include "tst_event_colouring_rules.moc"
