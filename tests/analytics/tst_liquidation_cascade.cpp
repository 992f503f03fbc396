// SPDX-License-Identifier: GPL-3.0-or-later
#include "LiquidationCascade.h"

#include <QTest>

using tw::CascadeGapMs;
using tw::LiquidatedSide;
using tw::Liquidation;

namespace {

// Checks how single liquidations are folded into cascade rows, and how amounts in dollars are
// shortened. fold() feeds the steps of a data row in order to one CascadeFolder and compares each
// result with the After at the same index, so both lists need the same length. Time comes only
// from the steps, never from a clock. texts() checks the amount format on its own.
struct Step {
    std::string symbol;
    LiquidatedSide side;
    double usd;
    std::int64_t atMs;
};

// What one step leaves: whether it began a row, that row's id, orders and text.
struct After {
    bool started;
    std::uint64_t row;
    std::uint32_t orders;
    // An empty text means that fold() does not compare it.
    QString text;
};

// The base for all steps, in milliseconds; the cases depend only on the offsets added to it.
constexpr std::int64_t T0 = 1700000000000;

} // namespace

// Lets the lists travel in a test column.
Q_DECLARE_METATYPE(std::vector<Step>)
Q_DECLARE_METATYPE(std::vector<After>)

class TestLiquidationCascade : public QObject {
    Q_OBJECT

private slots:
    void fold_data();
    void fold();
    void texts_data();
    void texts();
};

void TestLiquidationCascade::fold_data() {
    QTest::addColumn<std::vector<Step>>("steps");
    QTest::addColumn<std::vector<After>>("after");
    const auto L = LiquidatedSide::Long;
    const auto S = LiquidatedSide::Short;
    const QString longOne = QStringLiteral("Long liquidated");

    QTest::newRow("one liquidation is one row") << std::vector<Step>{{"XBTUSD", L, 250000, T0}}
                                                << std::vector<After>{{true, 1, 1, longOne}};
    // The gap is counted from the previous order and not from the first: the third comes 3000 +
    // CascadeGapMs after the first and still folds. The sums are 1.0 + 1.0 = 2.0 M, then 3.2 M.
    QTest::newRow("same side within the gap folds, at the gap's edge too")
        << std::vector<Step>{{"XBTUSD", L, 1e6, T0},
                             {"XBTUSD", L, 1e6, T0 + 3000},
                             {"XBTUSD", L, 1.2e6, T0 + 3000 + CascadeGapMs}}
        << std::vector<After>{
               {true, 1, 1, longOne},
               {false, 1, 2, QStringLiteral("Longs liquidated: 2 orders, 2.0 M USD in 3 s")},
               {false, 1, 3, QStringLiteral("Longs liquidated: 3 orders, 3.2 M USD in 8 s")}};
    // One millisecond more than the gap is enough for a new row with the next id.
    QTest::newRow("a gap past the interval starts a new row")
        << std::vector<Step>{{"XBTUSD", L, 1e5, T0}, {"XBTUSD", L, 1e5, T0 + CascadeGapMs + 1}}
        << std::vector<After>{{true, 1, 1, longOne}, {true, 2, 1, longOne}};
    // The short in between does not end the long cascade: the third step returns to row 1, with
    // 100 K + 300 K = 400 K. Its 200 ms are written as 1 s.
    QTest::newRow("the other side is a row of its own, each keeps counting")
        << std::vector<Step>{{"XBTUSD", L, 1e5, T0},
                             {"XBTUSD", S, 2e5, T0 + 100},
                             {"XBTUSD", L, 3e5, T0 + 200}}
        << std::vector<After>{
               {true, 1, 1, longOne},
               {true, 2, 1, QStringLiteral("Short liquidated")},
               {false, 1, 2, QStringLiteral("Longs liquidated: 2 orders, 400 K USD in 1 s")}};
    QTest::newRow("another market is a row of its own")
        << std::vector<Step>{{"XBTUSD", L, 1e5, T0}, {"ETHUSD", L, 1e5, T0 + 10}}
        << std::vector<After>{{true, 1, 1, longOne}, {true, 2, 1, longOne}};
    // The second record is 2000 ms older than the first, and the span is still written as 2 s, not
    // as a negative or zero time.
    QTest::newRow("a record dated before the last one still folds")
        << std::vector<Step>{{"XBTUSD", S, 1e5, T0 + 2000}, {"XBTUSD", S, 1e5, T0}}
        << std::vector<After>{
               {true, 1, 1, QStringLiteral("Short liquidated")},
               {false, 1, 2, QStringLiteral("Shorts liquidated: 2 orders, 200 K USD in 2 s")}};

    // A cascade as long as its run: fourteen orders, one every 460 ms.
    std::vector<Step> run;
    std::vector<After> runAfter;
    for (int i = 0; i < 14; ++i) {
        // Multiplied before the whole-number division, so the error does not add up: step 1 lies
        // at 461 ms and step 13 at exactly 6000 ms. The fourteen equal shares add up to 3.2 M.
        run.push_back({"XBTUSD", L, 3.2e6 / 14, T0 + i * 6000 / 13});
        // Only the first order starts a row, and all carry row id 1. The texts stay empty here, so
        // only the last one, set below, is compared.
        runAfter.push_back({i == 0, 1, std::uint32_t(i + 1), {}});
    }
    runAfter.back().text = QStringLiteral("Longs liquidated: 14 orders, 3.2 M USD in 6 s");
    QTest::newRow("a run of fourteen is one row") << run << runAfter;
}

void TestLiquidationCascade::fold() {
    QFETCH(std::vector<Step>, steps);
    QFETCH(std::vector<After>, after);
    // One folder for the whole data row, because the open cascades live in it from step to step.
    tw::CascadeFolder folder;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        const auto folded =
            folder.add(Liquidation{"bitmex", s.symbol, s.side, s.usd, 40000, s.atMs});
        const After& want = after[i];
        const QByteArray at = "step " + QByteArray::number(qulonglong(i));
        // Names the step in the failure message, as the data row alone does not tell which one
        // went wrong.
        QVERIFY2(folded.started == want.started, at.constData());
        QCOMPARE(folded.cascade.id, want.row);
        QCOMPARE(folded.cascade.orders, want.orders);
        if (!want.text.isEmpty())
            QCOMPARE(tw::cascadeText(folded.cascade), want.text);
    }
}

void TestLiquidationCascade::texts_data() {
    QTest::addColumn<double>("usd");
    QTest::addColumn<QString>("text");
    QTest::newRow("below a thousand") << 950.4 << QStringLiteral("950 USD");
    // The unit is chosen after rounding: 999.6 would round to 1000 USD and so becomes 1.0 K. In
    // the same way 999600 becomes 1.0 M and not 1000 K.
    QTest::newRow("rounds up into K") << 999.6 << QStringLiteral("1.0 K USD");
    QTest::newRow("thousands") << 850000.0 << QStringLiteral("850 K USD");
    QTest::newRow("rounds up into M") << 999600.0 << QStringLiteral("1.0 M USD");
    // Below ten units one decimal is kept, so 3.249 gives 3.2; from ten on there is none, so 12.4
    // gives 12.
    QTest::newRow("one decimal below ten") << 3249000.0 << QStringLiteral("3.2 M USD");
    QTest::newRow("whole from ten") << 12400000.0 << QStringLiteral("12 M USD");
    QTest::newRow("billions") << 1.5e9 << QStringLiteral("1.5 B USD");
}

void TestLiquidationCascade::texts() {
    QFETCH(double, usd);
    QFETCH(QString, text);
    QCOMPARE(tw::shortUsd(usd), text);
}

// No application object is created, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestLiquidationCascade)
#include "tst_liquidation_cascade.moc"
