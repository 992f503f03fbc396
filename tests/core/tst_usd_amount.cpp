// SPDX-License-Identifier: GPL-3.0-or-later
// The threshold field's reading: every accepted spelling and every refusal,
// with the refusal saying why.

#include "UsdAmount.h"

#include <QTest>

// Runs tw::readUsdAmount over two tables of texts, one of spellings it must read and one of texts
// it must refuse. Qt Test pairs a test slot with the slot of the same name ending in _data and
// runs it once per table row. The checks treat the two parts of a reading as exclusive: an
// accepted text gives an amount and an empty problem, a refused one gives no amount and a problem
// naming the reason. Rows share no state, so their order does not matter.
class tst_UsdAmount : public QObject {
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void refuses_data();
    void refuses();
};

void tst_UsdAmount::reads_data() {
    QTest::addColumn<QString>("text");
    // The amounts go up to 1000000000000, past what 32 bits hold. Qt Test also insists that the
    // type streamed into a column is the declared one, hence the qint64(...) around each literal
    // below.
    QTest::addColumn<qint64>("usd");
    // clang-format off
    QTest::newRow("plain")             << "250000"       << qint64(250000);
    QTest::newRow("commas")            << "250,000"      << qint64(250000);
    QTest::newRow("k")                 << "250k"         << qint64(250000);
    QTest::newRow("K")                 << "250K"         << qint64(250000);
    // Decimals are fine as long as the scaled result is whole: 1.5 x 1,000,000 = 1,500,000.
    QTest::newRow("1.5M")              << "1.5M"         << qint64(1500000);
    QTest::newRow("1.5m")              << "1.5m"         << qint64(1500000);
    QTest::newRow("b")                 << "2B"           << qint64(2000000000);
    QTest::newRow("dollar")            << "$250,000"     << qint64(250000);
    QTest::newRow("dollar suffix")     << "$1.25M"       << qint64(1250000);
    QTest::newRow("spaces around")     << "  100000\t"   << qint64(100000);
    // A blank is allowed between number and suffix, but not between digits: "250 000" is among the
    // refusals.
    QTest::newRow("space before k")    << "250 k"        << qint64(250000);
    QTest::newRow("millions commas")   << "10,000,000"   << qint64(10000000);
    QTest::newRow("short first group") << "1,000"        << qint64(1000);
    // Without a suffix, decimals pass if they are all zeros; "100.50" is refused below.
    QTest::newRow("trailing zeros")    << "250000.00"    << qint64(250000);
    QTest::newRow("half k")            << "0.5k"         << qint64(500);
    // A leading zero does not switch to octal, which would give 64.
    QTest::newRow("leading zeros")     << "0100"         << qint64(100);
    QTest::newRow("one dollar")        << "1"            << qint64(1);
    QTest::newRow("three decimals M")  << "1.125M"       << qint64(1125000);
    QTest::newRow("commas and k")      << "1,500k"       << qint64(1500000);
    // The upper limit is inclusive and applies to the scaled amount: 1000 x 1,000,000,000 is
    // exactly the largest accepted value, as is the same amount in digits in the next row.
    QTest::newRow("largest")           << "1000B"        << qint64(1000000000000);
    QTest::newRow("largest digits")    << "1000000000000" << qint64(1000000000000);
    // clang-format on
}

void tst_UsdAmount::reads() {
    QFETCH(QString, text);
    QFETCH(qint64, usd);
    const tw::UsdAmountReading reading = tw::readUsdAmount(text.toStdString());
    // This has to precede the dereference below: on failure QVERIFY2 returns from the test, so an
    // empty optional is not read, and the log shows why the text was refused.
    QVERIFY2(reading.usd.has_value(), reading.problem.c_str());
    QCOMPARE(*reading.usd, usd);
    QVERIFY(reading.problem.empty());
}

void tst_UsdAmount::refuses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("says"); // a part of the problem's text
    // clang-format off
    QTest::newRow("empty")              << ""            << "empty";
    QTest::newRow("blank")              << "   "         << "empty";
    QTest::newRow("word")               << "lots"        << "not an amount";
    QTest::newRow("suffix alone")       << "k"           << "not an amount";
    QTest::newRow("dollar alone")       << "$"           << "not an amount";
    QTest::newRow("two suffixes")       << "250kk"       << "not an amount";
    QTest::newRow("suffix first")       << "k250"        << "not an amount";
    QTest::newRow("negative")           << "-250000"     << "not an amount";
    QTest::newRow("plus")               << "+250000"     << "not an amount";
    // A general number parser such as strtod would take this as 1000000 and the next row as 16, so
    // these rows pin down that just plain digits count.
    QTest::newRow("exponent")           << "1e6"         << "not an amount";
    QTest::newRow("hex")                << "0x10"        << "not an amount";
    QTest::newRow("two points")         << "1.5.3"       << "not an amount";
    QTest::newRow("point alone")        << "."           << "not an amount";
    // A decimal point needs digits on both sides; the next row lacks them in front.
    QTest::newRow("no decimals")        << "250."        << "not an amount";
    QTest::newRow("no whole part")      << ".5M"         << "not an amount";
    QTest::newRow("comma in decimals")  << "1.5,0M"      << "not an amount";
    QTest::newRow("spaces inside")      << "250 000"     << "not an amount";
    QTest::newRow("dollar after")       << "250000$"     << "not an amount";
    QTest::newRow("word suffix")        << "250 thousand" << "not an amount";
    QTest::newRow("other currency")     << "€250000"     << "not an amount";
    // After the first group, commas must separate exactly three digits, and the first group has
    // one to three. "2500,000" fails on its first group, "250,00" on its last.
    QTest::newRow("Indian grouping")    << "2,50,000"    << "groups of three";
    QTest::newRow("long first group")   << "2500,000"    << "groups of three";
    QTest::newRow("short group")        << "250,00"      << "groups of three";
    QTest::newRow("trailing comma")     << "250,"        << "groups of three";
    QTest::newRow("leading comma")      << ",250"        << "groups of three";
    QTest::newRow("double comma")       << "250,,000"    << "groups of three";
    QTest::newRow("cents")              << "100.50"      << "whole number of dollars";
    // 1.2345 x 1000 = 1234.5, which leaves half a dollar.
    QTest::newRow("too fine k")         << "1.2345k"     << "whole number of dollars";
    QTest::newRow("zero")               << "0"           << "above $0";
    QTest::newRow("zero k")             << "0.0k"        << "above $0";
    QTest::newRow("above largest")      << "1000000000001" << "largest";
    // Twenty digits exceed the qint64 maximum of 9223372036854775807, so the text must be refused
    // as too large and not wrap round to some other amount.
    QTest::newRow("far above largest")  << "99999999999999999999" << "largest";
    // These 65 digits are also above the largest amount, so this row fixes which reason is given
    // when both apply: length comes first.
    QTest::newRow("too long")           << QString(65, '1') << "too long";
    // clang-format on
}

void tst_UsdAmount::refuses() {
    QFETCH(QString, text);
    QFETCH(QString, says);
    const tw::UsdAmountReading reading = tw::readUsdAmount(text.toStdString());
    QVERIFY(!reading.usd.has_value());
    QVERIFY2(QString::fromStdString(reading.problem).contains(says), reading.problem.c_str());
}

QTEST_APPLESS_MAIN(tst_UsdAmount)
#include "tst_usd_amount.moc"
