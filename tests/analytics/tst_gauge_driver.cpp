// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnalyticsFixture.h"
#include "GaugeOrientation.h"

#include <QTest>

using tw::TaskbarProgressState;
using tw::test::AnalyticsFixture;

namespace {

// Checks how the side of a trade moves the sentiment counter BullBuy, and how the gauge and the
// taskbar follow it. A step goes through FirstTradeGaugeStep(), which changes the counter within
// the gauge's range, and the tests then compare the counter, the gauge, the taskbar object and the
// updates recorded by the platform. Those updates are pairs of value and maximum; this helper
// builds the expected one, since a braced pair written inside QCOMPARE would be split at its
// comma.
std::pair<std::int64_t, std::int64_t> progressPair(std::int64_t value, std::int64_t max) {
    return {value, max};
}

} // namespace

class TestGaugeDriver : public QObject {
    Q_OBJECT
private slots:
    void orientationTable();
    void steps_data();
    void steps();
    void clampsToAnotherMaximum();
    void taskbarBox();
};

// The two orientations use the same two colours with background and progress exchanged, so both
// have to be changed together.
void TestGaugeDriver::orientationTable() {
    const tw::GaugeOrientation& buying = tw::gaugeOrientation(true);
    QCOMPARE(buying.background, tw::TColor(2255615));
    QCOMPARE(buying.progress, tw::TColor(16754511));
    QCOMPARE(buying.captionLeft.toString(), QStringLiteral(" buying pressure"));
    QCOMPARE(buying.taskbarState, TaskbarProgressState::Normal);
    const tw::GaugeOrientation& selling = tw::gaugeOrientation(false);
    QCOMPARE(selling.background, tw::TColor(16754511));
    QCOMPARE(selling.progress, tw::TColor(2255615));
    QCOMPARE(selling.captionLeft.toString(), QStringLiteral(" selling pressure"));
    QCOMPARE(selling.taskbarState, TaskbarProgressState::Error);
}

// One side adds: exactly "Buy" when buying, exactly "Sell" when selling. Any other text, empty
// ones included, subtracts one, and the result is held between 0 and 1000.
void TestGaugeDriver::steps_data() {
    QTest::addColumn<bool>("buying");
    QTest::addColumn<int>("start");
    QTest::addColumn<QStringList>("sides");
    QTest::addColumn<int>("expected");
    const QString buy = QStringLiteral("Buy");
    const QString sell = QStringLiteral("Sell");
    QTest::newRow("buying, 0, sell stays 0") << true << 0 << QStringList{sell} << 0;
    QTest::newRow("buying, 0, buy") << true << 0 << QStringList{buy} << 1;
    QTest::newRow("buying, 1000, buy stays 1000") << true << 1000 << QStringList{buy} << 1000;
    QTest::newRow("buying, 999, two buys") << true << 999 << QStringList{buy, buy} << 1000;
    QTest::newRow("selling, sell adds") << false << 50 << QStringList{sell} << 51;
    QTest::newRow("selling, buy subtracts") << false << 50 << QStringList{buy} << 49;
    QTest::newRow("selling, empty subtracts") << false << 50 << QStringList{QString()} << 49;
    QTest::newRow("case-sensitive") << true << 50 << QStringList{QStringLiteral("buy")} << 49;
    // The trailing space is enough to make it another side, so 50 becomes 49.
    QTest::newRow("whole text") << false << 50 << QStringList{QStringLiteral("Sell ")} << 49;
    QTest::newRow("unknown side") << true << 50 << QStringList{QStringLiteral("Short")} << 49;
    // A start outside the range is pulled in after the step: 2000 - 1 = 1999 becomes 1000, and in
    // the next row -7 + 1 = -6 becomes 0.
    QTest::newRow("above the maximum") << true << 2000 << QStringList{QString()} << 1000;
    QTest::newRow("below zero") << false << -7 << QStringList{sell} << 0;
    // 500 + 1 + 1 - 1 + 1 - 1 = 501, with the empty side counted as a subtraction.
    QTest::newRow("mixed run") << true << 500 << QStringList{buy, buy, sell, buy, QString()} << 501;
}

void TestGaugeDriver::steps() {
    QFETCH(bool, buying);
    QFETCH(int, start);
    QFETCH(QStringList, sides);
    QFETCH(int, expected);
    AnalyticsFixture fx;
    // The box comes first, because changing it runs the click handler; the start value is then set
    // last and stands.
    fx->chkSentimentIndicator->setChecked(buying);
    fx->BullBuy = start;
    std::int32_t last = start;
    for (const QString& side : sides) {
        // One message gives exactly one taskbar update, even when the counter is at its limit and
        // keeps its value.
        const std::size_t sent = fx.platform.taskbarProgress.size();
        fx->FirstTradeGaugeStep(side);
        QCOMPARE(fx.platform.taskbarProgress.size(), sent + 1);
        last = fx->BullBuy;
        QVERIFY(last >= 0 && last <= 1000);
    }
    QCOMPARE(last, expected);
    QCOMPARE(fx->BullGauge->ProgressPosition(), expected);
    QCOMPARE(fx->Taskbar1->ProgressValue(), expected);
    QCOMPARE(fx.platform.taskbarProgress.back(), progressPair(expected, 1000));
    // UpdateBullBuy on its own returns the counter it leaves.
    const std::int32_t returned =
        fx->UpdateBullBuy(buying ? QStringLiteral("Buy") : QStringLiteral("Sell"));
    QCOMPARE(returned, fx->BullBuy);
    // The side used here is the one that adds, so 501 gives 502 and 1000 stays 1000.
    QCOMPARE(returned, std::min(expected + 1, 1000));
}

// The limit is read from the gauge at each step and is not fixed at 1000. The box starts unticked,
// so "Sell" adds: 9 becomes 10, a further sell stays at 10, and with a maximum of 0 the counter
// drops to 0.
void TestGaugeDriver::clampsToAnotherMaximum() {
    AnalyticsFixture fx;
    fx->BullGauge->setProgressMax(10);
    fx->BullBuy = 9;
    QCOMPARE(fx->UpdateBullBuy(QStringLiteral("Sell")), 10);
    QCOMPARE(fx->UpdateBullBuy(QStringLiteral("Sell")), 10);
    fx->BullGauge->setProgressMax(0);
    QCOMPARE(fx->UpdateBullBuy(QStringLiteral("Sell")), 0);
}

void TestGaugeDriver::taskbarBox() {
    AnalyticsFixture fx;
    QVERIFY(fx->chkTaskbarSentiment->isChecked());
    fx->FirstTradeGaugeStep(QStringLiteral("Sell"));
    // The harness starts the counter at 50, and one sell in the selling orientation makes it 51.
    QCOMPARE(fx->Taskbar1->ProgressValue(), 51);

    // Unticking clears the taskbar at once, with an update of its own, and does not wait for a
    // trade.
    fx->chkTaskbarSentiment->setChecked(false);
    QCOMPARE(fx->Taskbar1->ProgressValue(), 0);
    QCOMPARE(fx.platform.taskbarProgress.back(), progressPair(0, 1000));
    const std::size_t sent = fx.platform.taskbarProgress.size();
    fx->FirstTradeGaugeStep(QStringLiteral("Sell"));
    fx->FirstTradeGaugeStep(QStringLiteral("Sell"));
    // With the box off the counter and the gauge go on from 51 to 53; only the taskbar is left
    // out.
    QCOMPARE(fx->BullGauge->ProgressPosition(), 53);
    QCOMPARE(fx->Taskbar1->ProgressValue(), 0);
    QCOMPARE(fx.platform.taskbarProgress.size(), sent);

    // Ticking it again waits for the next message.
    fx->chkTaskbarSentiment->setChecked(true);
    QCOMPARE(fx.platform.taskbarProgress.size(), sent);
    fx->FirstTradeGaugeStep(QStringLiteral("Sell"));
    // The steps taken while the box was off are not lost: 53 becomes 54.
    QCOMPARE(fx->Taskbar1->ProgressValue(), 54);
    QCOMPARE(fx.platform.taskbarProgress.back(), progressPair(54, 1000));
}

QTEST_MAIN(TestGaugeDriver)
#include "tst_gauge_driver.moc"
