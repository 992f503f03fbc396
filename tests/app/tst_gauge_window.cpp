// SPDX-License-Identifier: GPL-3.0-or-later
#include "FormFixture.h"
#include "GaugeOrientation.h"
#include "VCDProgress.h"

#include <QPushButton>
#include <QTest>

using tw::TaskbarProgressState;
using tw::test::FormFixture;
using tw::test::FormOptions;

namespace {

// Puts the counter and gauge at `value` and lets the taskbar follow, the way
// a trade message would leave them.
void settleAt(TfrmMain& form, std::int32_t value) {
    // Starts one too high and lets the step bring it down: for 730 the counter is set to 731 and
    // the step leaves 730. A plain assignment would change the counter but leave the taskbar value
    // behind.
    form.BullBuy = value + 1;
    form.FirstTradeGaugeStep(QString()); // any unknown side is one step down
    QCOMPARE(form.BullBuy, value);
}

// Both numbers are widened to 64 bits because QCOMPARE wants the same type on either side, and the
// recorded entries are such pairs.
std::pair<std::int64_t, std::int64_t> progressPair(std::int64_t value, std::int64_t max) {
    return {value, max};
}

// Box, both colours and caption must agree. The two orientations use the same two colours with bar
// and background exchanged, so a half-done restyle fails.
void checkOrientation(const TfrmMain& form, bool buying) {
    QCOMPARE(tw::test::control<tw::TCheckBox>(form, "chkSentimentIndicator")->isChecked(), buying);
    QCOMPARE(tw::test::control<TVCDProgress>(form, "BullGauge")->ColorBackground(),
             buying ? tw::TColor(2255615) : 16754511);
    QCOMPARE(tw::test::control<TVCDProgress>(form, "BullGauge")->ColorProgress(),
             buying ? tw::TColor(16754511) : 2255615);
    QCOMPARE(tw::test::control<TVCDProgress>(form, "BullGauge")->CaptionLeft(),
             buying ? QStringLiteral(" buying pressure") : QStringLiteral(" selling pressure"));
}

} // namespace

// The gauge as the window wires it: start-up from the settings, the toggle
// by button and by a click on the gauge, and the settings page's box.
class TestGaugeWindow : public QObject {
    Q_OBJECT
private slots:
    void startUp_data();
    void startUp();
    void toggle_data();
    void toggle();
    void settingsPageTickLeavesTaskbarState();
};

void TestGaugeWindow::startUp_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("buying");
    QTest::addColumn<int>("counter");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("firstSide");
    QTest::addColumn<int>("afterFirst");
    // The counter starts at 50 while the gauge stands at 500. Under selling pressure a sell counts
    // up, so 50 becomes 51.
    QTest::newRow("first start, selling pressure")
        << QByteArray() << false << 50 << 500 << QStringLiteral("Sell") << 51;
    // A buy works against selling pressure: 50 becomes 49.
    QTest::newRow("first start, a buy moves down")
        << QByteArray() << false << 50 << 500 << QStringLiteral("Buy") << 49;
    // With buying pressure stored the sides change roles, and a buy now gives 51.
    QTest::newRow("stored buying pressure") << QByteArray("[default]\ntogglesentiment=1\n") << true
                                            << 50 << 500 << QStringLiteral("Buy") << 51;
    // The reset option starts the counter at 500, level with the gauge, so a sell gives 501.
    QTest::newRow("stored reset option") << QByteArray("[default]\nresetsentiment=1\n") << false
                                         << 500 << 500 << QStringLiteral("Sell") << 501;
}

void TestGaugeWindow::startUp() {
    QFETCH(QByteArray, ini);
    QFETCH(bool, buying);
    QFETCH(int, counter);
    QFETCH(int, position);
    QFETCH(QString, firstSide);
    QFETCH(int, afterFirst);
    FormOptions options;
    // The settings text must be in place before the fixture is built, because the window takes its
    // start values from it.
    options.iniText = ini;
    FormFixture fx(options);
    QCOMPARE(fx->BullBuy, counter);
    QCOMPARE(fx.control<TVCDProgress>("BullGauge")->ProgressPosition(), position);
    QCOMPARE(fx.control<TVCDProgress>("BullGauge")->ProgressMax(), 1000);
    checkOrientation(*fx, buying);
    // Start-up leaves the taskbar state as the form has it, whatever the orientation.
    QVERIFY(fx.platform.taskbarStates.empty());
    QCOMPARE(fx->Taskbar1->ProgressState(), TaskbarProgressState::Normal);
    QVERIFY(fx.platform.taskbarProgress.empty());

    fx->FirstTradeGaugeStep(firstSide);
    fx->flushDisplay();
    QCOMPARE(fx->BullBuy, afterFirst);
    // The first step pulls the gauge to the counter. In the rows that start at 50 it drops from
    // 500 to 51 or 49.
    QCOMPARE(fx.control<TVCDProgress>("BullGauge")->ProgressPosition(), afterFirst);
    QCOMPARE(fx->Taskbar1->ProgressValue(), afterFirst);
    // One step must send exactly one value to the taskbar.
    QCOMPARE(fx.platform.taskbarProgress.size(), size_t(1));
    QCOMPARE(fx.platform.taskbarProgress.back(), progressPair(afterFirst, 1000));
}

void TestGaugeWindow::toggle_data() {
    QTest::addColumn<bool>("startBuying");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<QString>("via");
    QTest::addColumn<int>("counter");
    QTest::addColumn<QString>("nextSide");
    QTest::addColumn<int>("afterNext");
    // Toggling from buying leads to selling pressure, so the sell that follows counts up from the
    // reset value, 500 to 501.
    QTest::newRow("reset, from buying")
        << true << true << QStringLiteral("button") << 500 << QStringLiteral("Sell") << 501;
    // Without the reset the counter keeps its 730 through the toggle and goes on to 731.
    QTest::newRow("no reset, from buying")
        << true << false << QStringLiteral("button") << 730 << QStringLiteral("Sell") << 731;
    QTest::newRow("no reset, from selling")
        << false << false << QStringLiteral("button") << 730 << QStringLiteral("Buy") << 731;
    // Now the toggle ends in buying pressure, and the same sell counts down to 499.
    QTest::newRow("reset, from selling")
        << false << true << QStringLiteral("button") << 500 << QStringLiteral("Sell") << 499;
    QTest::newRow("click on the gauge")
        << true << true << QStringLiteral("gauge") << 500 << QStringLiteral("Sell") << 501;
    QTest::newRow("click on the gauge, no reset")
        << false << false << QStringLiteral("gauge") << 730 << QStringLiteral("Buy") << 731;
}

void TestGaugeWindow::toggle() {
    QFETCH(bool, startBuying);
    QFETCH(bool, reset);
    QFETCH(QString, via);
    QFETCH(int, counter);
    QFETCH(QString, nextSide);
    QFETCH(int, afterNext);
    FormFixture fx;
    // Setting the box restyles the gauge but records no taskbar state, so the single state
    // expected after the toggle comes from the toggle.
    fx.control<tw::TCheckBox>("chkSentimentIndicator")->setChecked(startBuying);
    // The reset stays off while the counter is brought to 730 and is set to the row's value only
    // afterwards.
    fx.control<tw::TCheckBox>("chkResetSentimentIndicator")->setChecked(false);
    settleAt(*fx, 730);
    QCOMPARE(fx->Taskbar1->ProgressValue(), 730);
    fx.control<tw::TCheckBox>("chkResetSentimentIndicator")->setChecked(reset);
    QCOMPARE(fx->BullBuy, reset ? 500 : 730); // ticking the reset box applies it at once
    // Ticking the reset box may just have moved the counter to 500. Counter and gauge go back to
    // 730, otherwise a reset done by the toggle could not be told from that earlier one.
    fx->BullBuy = 730;
    fx.control<TVCDProgress>("BullGauge")->setProgressPosition(730);
    // Settling the counter has already sent values to the taskbar, so the check below compares
    // with this count and not with zero.
    const std::size_t valuesBefore = fx.platform.taskbarProgress.size();

    if (via == u"gauge")
        QTest::mouseClick(fx.control<TVCDProgress>("BullGauge"), Qt::LeftButton, {}, QPoint(10, 5));
    else
        fx.control<QPushButton>("btnToggle")->click();

    checkOrientation(*fx, !startBuying);
    QCOMPARE(fx->BullBuy, counter);
    QCOMPARE(fx.control<TVCDProgress>("BullGauge")->ProgressPosition(), counter);
    QCOMPARE(fx.platform.taskbarStates.size(), size_t(1));
    // Leaving buying pressure gives Error, leaving selling pressure gives Normal.
    const TaskbarProgressState state =
        startBuying ? TaskbarProgressState::Error : TaskbarProgressState::Normal;
    QCOMPARE(fx.platform.taskbarStates.back(), state);
    QCOMPARE(fx->Taskbar1->ProgressState(), state);
    // The taskbar value waits for the next trade message.
    QCOMPARE(fx.platform.taskbarProgress.size(), valuesBefore);
    // In a reset row the counter already reads 500 here while the taskbar still holds 730; the
    // step below brings both to 501 or 499.
    QCOMPARE(fx->Taskbar1->ProgressValue(), 730);

    fx->FirstTradeGaugeStep(nextSide);
    QCOMPARE(fx->BullBuy, afterNext);
    QCOMPARE(fx->Taskbar1->ProgressValue(), afterNext);
}

// Ticking the box on the settings page restyles the gauge; only "Reverse"
// and the gauge set the taskbar state.
void TestGaugeWindow::settingsPageTickLeavesTaskbarState() {
    FormFixture fx;
    QVERIFY(!fx.control<tw::TCheckBox>("chkSentimentIndicator")->isChecked());
    fx.control<tw::TCheckBox>("chkSentimentIndicator")->setChecked(true);
    checkOrientation(*fx, true);
    fx.control<tw::TCheckBox>("chkSentimentIndicator")->setChecked(false);
    checkOrientation(*fx, false);
    QVERIFY(fx.platform.taskbarStates.empty());
    // Still the value of a first start: changing the orientation twice neither resets nor steps
    // the counter.
    QCOMPARE(fx->BullBuy, 50);
    // Running the handler again directly changes nothing.
    fx->chkSentimentIndicatorClick(nullptr);
    checkOrientation(*fx, false);
    // The gauge also keeps its start position, since no trade has moved it.
    QCOMPARE(fx.control<TVCDProgress>("BullGauge")->ProgressPosition(), 500);
}

QTEST_MAIN(TestGaugeWindow)
#include "tst_gauge_window.moc"
