// SPDX-License-Identifier: GPL-3.0-or-later
#include "FillRuns.h"

#include <QTest>

using tw::TakerSide;

namespace {

// Checks FillRuns, which gives fills of one market the same key as long as they form an unbroken
// run. A table row is a list of steps fed in order to one FillRuns object, each saying whether its
// key should equal the one before it in the same market. A separate test fills the object past its
// market limit to see that old runs are forgotten.
struct Step {
    const char* symbol;
    std::int64_t number;
    std::int64_t timeMs;
    TakerSide side;
    bool continues; // the same key as the market's fill before
};

} // namespace

Q_DECLARE_METATYPE(std::vector<Step>)

class TestFillRuns : public QObject {
    Q_OBJECT

private slots:
    void runs_data();
    void runs();
    void manyMarketsStartOver();
};

// The values in braces are symbol, number, time, side and whether the run continues.
void TestFillRuns::runs_data() {
    QTest::addColumn<std::vector<Step>>("steps");
    const auto b = TakerSide::Buy;
    const auto s = TakerSide::Sell;
    QTest::newRow("consecutive, one time and side: one run")
        << std::vector<Step>{{"A", 10, 5, b, false}, {"A", 11, 5, b, true}, {"A", 12, 5, b, true}};
    // Number 13 continues from 12 although the run began after a gap, so a fill is compared with
    // the one just before it.
    QTest::newRow("a gap starts another")
        << std::vector<Step>{{"A", 10, 5, b, false}, {"A", 12, 5, b, false}, {"A", 13, 5, b, true}};
    QTest::newRow("another side or time starts another") << std::vector<Step>{
        {"A", 10, 5, b, false}, {"A", 11, 5, s, false}, {"A", 12, 6, s, false}};
    // Only the next number continues a run; a repeated one does not.
    QTest::newRow("a number again starts another")
        << std::vector<Step>{{"A", 10, 5, b, false}, {"A", 10, 5, b, false}};
    // Fills of A and B alternate, and B's 11 must not break A's step from 10 to 11.
    QTest::newRow("markets keep their runs apart") << std::vector<Step>{{"A", 10, 5, b, false},
                                                                        {"B", 11, 5, b, false},
                                                                        {"A", 11, 5, b, true},
                                                                        {"B", 12, 5, b, true}};
    // Adding one to the largest number would overflow, and wrapped round it would give the
    // smallest. That pair must not count as consecutive.
    QTest::newRow("the largest number and below zero still give keys")
        << std::vector<Step>{{"A", std::numeric_limits<std::int64_t>::max(), 5, b, false},
                             {"A", std::numeric_limits<std::int64_t>::min(), 5, b, false},
                             {"A", -1, 5, b, false}};
}

void TestFillRuns::runs() {
    QFETCH(std::vector<Step>, steps);
    tw::venues::FillRuns runs;
    std::map<std::string, std::uint64_t> last;
    for (const Step& step : steps) {
        const std::uint64_t key = runs.key(step.symbol, step.number, step.timeMs, step.side);
        // Zero is kept free: a groupKey of 0 stands for a fill that is an order of its own.
        QVERIFY(key != 0);
        const auto before = last.find(step.symbol);
        // A market's first fill has nothing to continue, so a step that claims otherwise fails the
        // row.
        if (before != last.end())
            QCOMPARE(key == before->second, step.continues);
        else
            QVERIFY(!step.continues);
        // Stored by symbol and after the comparison, so the next step of this market sees this
        // key.
        last[step.symbol] = key;
    }
}

// Past MaxMarkets markets the runs start over: bounded, and the next fill of
// an old market begins a run of its own.
void TestFillRuns::manyMarketsStartOver() {
    tw::venues::FillRuns runs;
    const std::uint64_t first = runs.key("M0", 100, 1, TakerSide::Buy);
    // Together with M0 this makes one market more than MaxMarkets.
    for (std::size_t i = 1; i <= tw::venues::FillRuns::MaxMarkets; ++i)
        runs.key("M" + std::to_string(i), 1, 1, TakerSide::Buy);
    // Number 101 at the same time and side would continue 100 if M0 were still remembered, so a
    // different key shows that it was dropped.
    QVERIFY(runs.key("M0", 101, 1, TakerSide::Buy) != first);
}

QTEST_APPLESS_MAIN(TestFillRuns)
#include "tst_fill_runs.moc"
