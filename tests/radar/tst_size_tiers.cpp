// SPDX-License-Identifier: GPL-3.0-or-later
// Size tiers from an order's own USD: the boundaries of the defaults and of
// an asset's own tiers, the [tiers] line, and the short USD texts.

#include "SizeTiers.h"
#include "UsdAmount.h"
#include "UsdText.h"

#include <QTest>

using tw::radar::SizeTiers;
using tw::radar::Tier;

// Checks the tier logic on plain values, without an application object. One group sends dollar
// amounts through tierOf and label with default, per-asset and fallback bounds. Another parses a
// text line of bounds with readLine and writes the result back with lineOf, so parser and writer
// are held to the same notation. The last two cover the USD texts: compactUsd may round, while
// exactAmount must give the same number when readUsdAmount reads it. The table tests take their
// rows from the _data slot of the same name.
class TestSizeTiers : public QObject {
    Q_OBJECT

private slots:
    void defaultBoundaries_data();
    void defaultBoundaries();
    void anAssetsOwnTiers();
    void tierLines_data();
    void tierLines();
    void compactUsd_data();
    void compactUsd();
    void exactAmountsReadBack();
};

// The rows sit on both sides of a bound, because a bound belongs to the tier it opens: 249999 is
// still rank 1, 250000 is already rank 2. Rank 0 has an empty label, and above the last bound the
// rank stays at 4 however large the amount.
void TestSizeTiers::defaultBoundaries_data() {
    QTest::addColumn<double>("usd");
    QTest::addColumn<int>("rank");
    QTest::addColumn<QString>("label");
    // clang-format off
    QTest::newRow("below all")      << 99999.99   << 0 << "";
    QTest::newRow("zero")           << 0.0        << 0 << "";
    QTest::newRow("at 100k")        << 100000.0   << 1 << "100k";
    QTest::newRow("below 250k")     << 249999.0   << 1 << "100k";
    QTest::newRow("at 250k")        << 250000.0   << 2 << "250k";
    QTest::newRow("below 1M")       << 999999.99  << 2 << "250k";
    QTest::newRow("at 1M")          << 1000000.0  << 3 << "1M";
    QTest::newRow("1.25M")          << 1250000.0  << 3 << "1M";
    QTest::newRow("below 10M")      << 9999999.0  << 3 << "1M";
    QTest::newRow("at 10M")         << 10000000.0 << 4 << "10M";
    QTest::newRow("far above")      << 5e9        << 4 << "10M";
    // clang-format on
}

void TestSizeTiers::defaultBoundaries() {
    QFETCH(double, usd);
    QFETCH(int, rank);
    QFETCH(QString, label);
    // Nothing is set here, so the bounds are those a fresh object carries.
    const SizeTiers tiers;
    const Tier tier = tiers.tierOf("BTC", usd);
    QCOMPARE(tier.rank, rank);
    QCOMPARE(QString::fromStdString(SizeTiers::label(tier)), label);
    QCOMPARE(tiers.tierOf("ETH", usd), tier); // the same for every asset by default
}

void TestSizeTiers::anAssetsOwnTiers() {
    SizeTiers tiers;
    // Two bounds give ranks 1 and 2. An amount takes the highest bound it reaches, so 20,000,000
    // passes both and lands in rank 2 with 500,000 as its bound.
    tiers.set("ETH", {50'000, 500'000});
    QCOMPARE(tiers.tierOf("ETH", 49'999), Tier{});
    QCOMPARE(tiers.tierOf("ETH", 50'000), (Tier{1, 50'000}));
    QCOMPARE(tiers.tierOf("ETH", 20'000'000), (Tier{2, 500'000}));
    QCOMPARE(tiers.tierOf("BTC", 50'000), Tier{}); // BTC keeps the defaults
    // The "*" entry replaces the defaults for an asset without bounds of its own. BTC now has a
    // single tier at 1,000,000, so 20,000,000 is rank 1 there and no longer rank 4.
    tiers.set("*", {1'000'000});
    QCOMPARE(tiers.tierOf("BTC", 20'000'000), (Tier{1, 1'000'000}));
    QCOMPARE(tiers.tierOf("ETH", 20'000'000), (Tier{2, 500'000})); // its own still
    // A second set replaces the asset's list and does not merge with it: 50,000 and 500,000 are
    // gone afterwards.
    tiers.set("ETH", {2'000'000});
    QCOMPARE(tiers.boundsOf("ETH"), (std::vector<std::int64_t>{2'000'000}));
}

void TestSizeTiers::tierLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("bounds"); // lineOf the reading; empty: refused
    QTest::addColumn<QString>("says");
    // clang-format off
    QTest::newRow("defaults")     << "100k 250k 1M 10M"         << "100k 250k 1M 10M" << "";
    // A comma is accepted as a thousands mark within one amount, but it does not separate amounts,
    // which is why "100k,250k" is refused further down.
    QTest::newRow("plain")        << "100000 250,000 1000000"   << "100k 250k 1M"     << "";
    QTest::newRow("spaces")       << "  50k\t1.5M  "            << "50k 1.5M"         << "";
    QTest::newRow("one")          << "2M"                       << "2M"               << "";
    // Eight bounds is the most a line may hold; the next row goes one over.
    QTest::newRow("eight")        << "1k 2k 3k 4k 5k 6k 7k 8k"  << "1k 2k 3k 4k 5k 6k 7k 8k" << "";
    QTest::newRow("nine")         << "1k 2k 3k 4k 5k 6k 7k 8k 9k" << "" << "at most 8";
    QTest::newRow("falling")      << "1M 250k"                  << "" << "tiers must rise";
    // Equal neighbours are refused like falling ones, so the bounds rise strictly.
    QTest::newRow("repeated")     << "1M 1M"                    << "" << "tiers must rise";
    QTest::newRow("empty")        << ""                         << "" << "no tiers";
    QTest::newRow("word")         << "100k big"                 << "" << "not an amount";
    QTest::newRow("comma list")   << "100k,250k"                << "" << "not an amount";
    // clang-format on
}

void TestSizeTiers::tierLines() {
    QFETCH(QString, line);
    QFETCH(QString, bounds);
    QFETCH(QString, says);
    const tw::radar::TierLine read = SizeTiers::readLine(line.toStdString());
    if (bounds.isEmpty()) {
        QVERIFY(!read.bounds);
        // The problem text needs just to contain the expected words, so its wording around them
        // can change without breaking the table.
        QVERIFY2(QString::fromStdString(read.problem).contains(says), read.problem.c_str());
        return;
    }
    QVERIFY2(read.bounds, read.problem.c_str());
    // Comparing the rewritten line checks the notation too: 100000 comes back as 100k.
    QCOMPARE(QString::fromStdString(SizeTiers::lineOf(*read.bounds)), bounds);
}

void TestSizeTiers::compactUsd_data() {
    QTest::addColumn<double>("usd");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("dollars")     << 950.0        << "$950";
    // The unit is chosen after rounding. 999.6 rounds to 1000 and must read $1k, not $1000; 999999
    // likewise becomes $1M and not $1000k.
    QTest::newRow("to 1k")       << 999.6        << "$1k";
    QTest::newRow("1k")          << 1000.0       << "$1k";
    QTest::newRow("96.4k")       << 96393.3      << "$96.4k";
    QTest::newRow("250k")        << 250000.0     << "$250k";
    QTest::newRow("to 1M")       << 999999.0     << "$1M";
    // Decimals shrink as the number grows, to about three figures: 1.249297 gives 1.25, 12.345678
    // gives 12.3 and 123.456789 gives 123. Trailing zeros are dropped, as in $1.5M.
    QTest::newRow("1.25M")       << 1249297.0    << "$1.25M";
    QTest::newRow("1.5M")        << 1500000.0    << "$1.5M";
    QTest::newRow("12.3M")       << 12345678.0   << "$12.3M";
    QTest::newRow("123M")        << 123456789.0  << "$123M";
    QTest::newRow("2.5B")        << 2.5e9        << "$2.5B";
    // B is the largest unit, so a trillion range value keeps growing in front of it.
    QTest::newRow("4000B")       << 4e12         << "$4000B";
    // A negative amount is shown as zero and not with a sign.
    QTest::newRow("negative")    << -5.0         << "$0";
    // clang-format on
}

void TestSizeTiers::compactUsd() {
    QFETCH(double, usd);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(tw::radar::compactUsd(usd)), text);
}

// Guards the round trip: whatever unit exactAmount picks, no dollar may be lost when the text is
// read again.
void TestSizeTiers::exactAmountsReadBack() {
    for (const std::int64_t usd : {1LL, 999LL, 1000LL, 1500LL, 1234LL, 100000LL, 123456LL,
                                   1250000LL, 1000000000LL, 2250000000LL, 1000000000000LL}) {
        const std::string text = tw::radar::exactAmount(usd);
        QCOMPARE(tw::readUsdAmount(text).usd, std::optional<std::int64_t>(usd));
    }
    QCOMPARE(tw::radar::exactAmount(1250000), std::string("1.25M"));
    // Shortening must not cost digits or grow unwieldy, so 123456 stays in plain digits where
    // 1250000 can become 1.25M.
    QCOMPARE(tw::radar::exactAmount(123456), std::string("123456"));
}

QTEST_APPLESS_MAIN(TestSizeTiers)
#include "tst_size_tiers.moc"
