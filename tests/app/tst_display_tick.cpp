// SPDX-License-Identifier: GPL-3.0-or-later
#include "FormFixture.h"
#include "NumberFormat.h"
#include "VCDProgress.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QSignalSpy>
#include <QTest>
#include <cstdint>

using tw::test::FormFixture;

namespace {

// Counts the layout requests a widget receives.
class LayoutRequests : public QObject {
public:
    // The filter only watches. Qt removes it when either object is destroyed, so a counter on the
    // stack needs no clean-up of its own.
    explicit LayoutRequests(QObject* watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    // Returning false passes the event on to the widget, so counting does not suppress the layout
    // work that it measures.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest)
            ++count;
        return false;
    }
};

// Builds the expected caption with the application's own tw::formatN. The tests therefore check
// which totals are shown and how they are joined, not how a number is formatted.
QString powerCaption(std::uint64_t buys, std::uint64_t sells) {
    return QStringLiteral("Bulls $") + tw::formatN(static_cast<double>(buys)) +
           QStringLiteral(" vs Bears $") + tw::formatN(static_cast<double>(sells));
}

} // namespace

// Messages leave their values with the window; a display tick shows the
// latest of them, once per burst, and only when something changed.
class TestDisplayTick : public QObject {
    Q_OBJECT
private slots:
    void burstRendersOnceWithTheLatestValues();
    void numbersAndTextsTakeTurns_data();
    void numbersAndTextsTakeTurns();
    void tickComesAtTheNextTurnOrWithinTheInterval();
    void panelCaptionNeedsNoLayoutPass();
    void priceCaptionNeedsNoLayoutPass();
    void titleFollowsAtMostFourTimesASecond();
};

// Forty messages arrive without a turn of the event loop between them, so no timer can fire until
// the wait further down. With i from 0 to 39, every third step is a sell: 14 sells and 26 buys.
void TestDisplayTick::burstRendersOnceWithTheLatestValues() {
    FormFixture fx;
    fx.control<tw::TCheckBox>("chkShowPriceTaskbar")->setChecked(true);
    QSignalSpy renders(fx.form.get(), &TfrmMain::displayRendered);
    // These values are read from the widgets before the burst, so the comparisons after it show
    // whether the message path wrote to the screen.
    const QString titleBefore = fx->windowTitle();
    const QString powerBefore = fx.control<tw::TPanel>("txtPurchaisingPower")->caption();
    const std::int64_t gaugeBefore = fx.control<TVCDProgress>("BullGauge")->ProgressPosition();

    for (int i = 0; i < 40; ++i) {
        const QString side = i % 3 == 0 ? QStringLiteral("Sell") : QStringLiteral("Buy");
        fx->showCaptionPrice(QByteArray::number(1000 + i).toStdString());
        fx->FirstTradeGaugeStep(side);
        fx->WhaleStep(200000 + i, side);
    }

    // Nothing is drawn on the message path; the analysis reads back its latest values.
    QCOMPARE(renders.count(), 0);
    QCOMPARE(fx->windowTitle(), titleBefore);
    QCOMPARE(fx.control<tw::TPanel>("txtPurchaisingPower")->caption(), powerBefore);
    QCOMPARE(fx.control<TVCDProgress>("BullGauge")->ProgressPosition(), gaugeBefore);
    // Each of the forty WhaleStep calls counts once. The getters answer with the pending value
    // while the widgets still show the old one.
    QCOMPARE(fx->whaleCountCaption(), QStringLiteral("40"));
    QCOMPARE(fx->gaugePosition(), std::int64_t(fx->BullBuy));

    // wait() runs the event loop until the signal arrives. A count of one afterwards shows that
    // all forty steps shared a single rendering.
    QVERIFY(renders.wait(1000));
    QCOMPARE(renders.count(), 1);
    // The last pass has i = 39, so the price left for the tick is 1000 + 39.
    QCOMPARE(fx->windowTitle(), QStringLiteral("1039"));
    QCOMPARE(fx.control<tw::TPanel>("txtWhaleActivity")->caption(), QStringLiteral("40"));
    QCOMPARE(fx.control<tw::TPanel>("txtPurchaisingPower")->caption(),
             powerCaption(fx->TotalPurchaseBuys, fx->TotalPurchaseSells));
    QCOMPARE(fx.control<tw::TPanel>("txtPurchaisingPower")->color(), std::uint32_t(tw::clBuyers));
    QCOMPARE(fx.control<TVCDProgress>("BullGauge")->ProgressPosition(), std::int64_t(fx->BullBuy));

    // Quiet: no further tick.
    QVERIFY(!renders.wait(4 * TfrmMain::DisplayIntervalMs));
    // A value equal to the one shown wakes nothing.
    fx->setWhaleCountCaption(QStringLiteral("40"));
    // The caption "40" is already on screen, so setting it again must leave the timer stopped.
    QVERIFY(!fx->displayTick().isActive());
}

// The analysis leaves the totals and the count as numbers on every order and
// sets texts of its own at a window's end; the last of either shows.
enum class Step { Totals, PowerText, Count, CountText };
// One setter call as data. Totals uses a and b, Count uses only a, and the two text steps use only
// text; the fields a step doesn't use keep their zero or empty value.
struct CaptionStep {
    Step step;
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    QString text;
};
using CaptionSteps = QList<CaptionStep>;
// Needed so that a whole list of steps can travel through QVariant, which is how addColumn and
// QFETCH carry table cells.
Q_DECLARE_METATYPE(CaptionSteps)

CaptionStep totals(std::uint64_t buys, std::uint64_t sells) {
    return {Step::Totals, buys, sells, {}};
}
CaptionStep count(std::uint64_t count) {
    return {Step::Count, count, 0, {}};
}
CaptionStep powerText(const QString& text) {
    return {Step::PowerText, 0, 0, text};
}
CaptionStep countText(const QString& text) {
    return {Step::CountText, 0, 0, text};
}

// Each row names the steps drawn first, the steps left pending after them, the two captions
// expected at the end, and whether the pending steps should have started the timer.
void TestDisplayTick::numbersAndTextsTakeTurns_data() {
    QTest::addColumn<CaptionSteps>("before"); // shown by one tick
    QTest::addColumn<CaptionSteps>("steps");  // then left for the next
    QTest::addColumn<QString>("power");
    QTest::addColumn<QString>("count");
    QTest::addColumn<bool>("ticks");
    const QString start = powerCaption(200'000, 5);
    QTest::newRow("numbers of a burst, the last shows")
        << CaptionSteps{} << CaptionSteps{totals(1, 2), count(1), totals(200'000, 5), count(7)}
        << start << QStringLiteral("7") << true;
    // An empty text is a value like any other: it must replace the pending 7, not be taken for
    // "nothing set".
    QTest::newRow("a text after the numbers")
        << CaptionSteps{}
        << CaptionSteps{totals(200'000, 5), count(7), powerText("x"), countText("")}
        << QStringLiteral("x") << QString() << true;
    QTest::newRow("numbers after a text")
        << CaptionSteps{}
        << CaptionSteps{powerText("x"), countText("9"), totals(200'000, 5), count(7)} << start
        << QStringLiteral("7") << true;
    QTest::newRow("the numbers shown again wake nothing")
        << CaptionSteps{totals(200'000, 5), count(7)} << CaptionSteps{totals(200'000, 5), count(7)}
        << start << QStringLiteral("7") << false;
    // The final numbers equal those on screen, yet a tick is expected, because the texts between
    // them differ from what is shown. The numbers must also win over those texts, or "x" would
    // appear.
    QTest::newRow("the numbers shown, after a text")
        << CaptionSteps{totals(200'000, 5), count(7)}
        << CaptionSteps{powerText("x"), countText(""), totals(200'000, 5), count(7)} << start
        << QStringLiteral("7") << true;
    // The comparison has to work across the two kinds of value: a text that reads the same as the
    // formatted numbers on screen is no change.
    QTest::newRow("the text of the numbers shown, as a text")
        << CaptionSteps{totals(200'000, 5), count(7)}
        << CaptionSteps{powerText(start), countText("7")} << start << QStringLiteral("7") << false;
}

void TestDisplayTick::numbersAndTextsTakeTurns() {
    QFETCH(CaptionSteps, before);
    QFETCH(CaptionSteps, steps);
    QFETCH(QString, power);
    QFETCH(QString, count);
    QFETCH(bool, ticks);
    FormFixture fx;
    // Replays the steps in list order through the window's setters. Order matters, since the last
    // value given for a panel is the one that must show.
    const auto apply = [&fx](const CaptionSteps& list) {
        for (const CaptionStep& s : list)
            switch (s.step) {
            case Step::Totals:
                fx->setPowerTotals(s.a, s.b);
                break;
            case Step::PowerText:
                fx->setPowerCaption(s.text);
                break;
            case Step::Count:
                fx->setWhaleCount(static_cast<std::int32_t>(s.a));
                break;
            case Step::CountText:
                fx->setWhaleCountCaption(s.text);
                break;
            }
    };
    // Drawing the first steps sets the baseline. The timer must be idle here, or finding it active
    // after the second batch would not prove that those steps started it.
    apply(before);
    fx->flushDisplay();
    QVERIFY(!fx->displayTick().isActive());
    apply(steps);
    // Read back before the tick as the analysis does: the latest value's text.
    QCOMPARE(fx->whaleCountCaption(), count);
    QCOMPARE(fx->displayTick().isActive(), ticks);
    // The flush runs even where no tick is expected, so the captions are also checked in the rows
    // that must change nothing.
    fx->flushDisplay();
    QCOMPARE(fx.control<tw::TPanel>("txtPurchaisingPower")->caption(), power);
    QCOMPARE(fx.control<tw::TPanel>("txtWhaleActivity")->caption(), count);
}

void TestDisplayTick::tickComesAtTheNextTurnOrWithinTheInterval() {
    FormFixture fx;
    QSignalSpy renders(fx.form.get(), &TfrmMain::displayRendered);
    // Two intervals without a change put the last rendering far enough back that the next value
    // need not wait.
    QTest::qWait(2 * TfrmMain::DisplayIntervalMs);
    // Long after the last render: at the next turn of the event loop.
    fx->setCountdownCaption(QStringLiteral("9"));
    QVERIFY(fx->displayTick().isActive());
    // Zero means due at once. An inactive QTimer reports -1 instead, which is why isActive() is
    // checked first, here and below, where -1 would pass the upper bound.
    QCOMPARE(fx->displayTick().remainingTime(), 0);
    QVERIFY(renders.wait(1000));
    QCOMPARE(fx.control<tw::TPanel>("txtcountdown")->caption(), QStringLiteral("9"));

    // Right after one: no later than the interval, and the burst shares it.
    fx->setCountdownCaption(QStringLiteral("8"));
    fx->setCountdownCaption(QStringLiteral("7"));
    QVERIFY(fx->displayTick().isActive());
    QVERIFY(fx->displayTick().remainingTime() <= TfrmMain::DisplayIntervalMs);
    // Both new values are still pending, so the panel keeps the text of the previous rendering.
    QCOMPARE(fx.control<tw::TPanel>("txtcountdown")->caption(), QStringLiteral("9"));
    QVERIFY(renders.wait(1000));
    // One rendering for "9" and one shared by "8" and "7"; the "8" never reaches the panel.
    QCOMPARE(renders.count(), 2);
    QCOMPARE(fx.control<tw::TPanel>("txtcountdown")->caption(), QStringLiteral("7"));
}

// Fails if a caption change makes a panel ask its parent for a new layout. That would cost a
// layout pass on each display tick and could move the neighbouring panels.
void TestDisplayTick::panelCaptionNeedsNoLayoutPass() {
    FormFixture fx;
    fx->show();
    QVERIFY(QTest::qWaitForWindowExposed(fx.form.get()));
    QTest::qWait(2 * TfrmMain::DisplayIntervalMs); // the first layout settles
    // The counters go in only after the first layout has settled, since the requests made while
    // the window opens would otherwise be counted.
    LayoutRequests page(fx.control<QWidget>("TabSheet1"));
    LayoutRequests power(fx.control<tw::TPanel>("txtPurchaisingPower"));
    const QRect countdownBefore = fx.control<tw::TPanel>("txtcountdown")->geometry();
    // A long, a short and an empty text would each give a different natural width, so a panel
    // sized by its caption would show up here.
    for (const char* text : {"Bulls $123,456,789.00 vs Bears $1.00", "x", ""}) {
        fx->setPowerCaption(QString::fromLatin1(text));
        fx->setCountdownCaption(QString::fromLatin1(text));
        fx->setWhaleCountCaption(QString::fromLatin1(text));
        fx->flushDisplay();
        // Layout requests are posted, not sent, so the loop has to deliver them before the counts
        // mean anything.
        QCoreApplication::processEvents();
    }
    QCOMPARE(page.count, 0);
    QCOMPARE(power.count, 0);
    QCOMPARE(fx.control<tw::TPanel>("txtcountdown")->geometry(), countdownBefore);
    QCOMPARE(fx.control<tw::TPanel>("txtPurchaisingPower")->caption(), QString());
}

void TestDisplayTick::priceCaptionNeedsNoLayoutPass() {
    FormFixture fx;
    fx.control<QCheckBox>("chkDontDisplayMarketPrice")->setChecked(true);
    fx->show();
    QVERIFY(QTest::qWaitForWindowExposed(fx.form.get()));
    QTest::qWait(2 * TfrmMain::DisplayIntervalMs); // the first layout settles
    auto* pane = fx.control<tw::TStatusPane>("TxtMarketPrice");
    // The pane has to be visible with the box checked, since a hidden widget would not disturb the
    // layout and the test would prove nothing.
    QVERIFY(pane->isVisible());
    LayoutRequests bar(fx.control<QWidget>("Statusbar"));
    const QRect paneBefore = pane->geometry();
    // Prices of four, nine, one and four digits change the text width in both directions. The last
    // differs from the first, so a stale caption can't pass.
    for (const std::int64_t price : {9000, 123456789, 7, 9001}) {
        fx->showMarketPrice(price);
        fx->flushDisplay();
        QCoreApplication::processEvents();
    }
    QCOMPARE(bar.count, 0);
    QCOMPARE(pane->geometry(), paneBefore);
    QCOMPARE(pane->caption(), QStringLiteral("Market Price: $") + tw::formatN(9001.0));
}

// The panels keep the 50 ms tick; the title (which names the taskbar
// entry) shows the latest price at most every TitleIntervalMs.
void TestDisplayTick::titleFollowsAtMostFourTimesASecond() {
    FormFixture fx;
    fx.control<tw::TCheckBox>("chkShowPriceTaskbar")->setChecked(true);
    auto* countdown = fx.control<tw::TPanel>("txtcountdown");
    fx->showCaptionPrice("100");
    fx->flushDisplay();
    QCOMPARE(fx->windowTitle(), QStringLiteral("100"));
    // Started once "100" is in the title, so that change counts as time zero, the first entry in
    // changedAt.
    QElapsedTimer sinceTitle;
    sinceTitle.start();

    QStringList titles{fx->windowTitle()};
    QList<qint64> changedAt{0};
    int ticks = 0;
    connect(fx.form.get(), &QWidget::windowTitleChanged, this, [&](const QString& title) {
        titles << title;
        changedAt << sinceTitle.elapsed();
    });
    // A price and a panel value on every display tick for a second.
    for (int i = 1; sinceTitle.elapsed() < 1000; ++i) {
        fx->showCaptionPrice(QByteArray::number(100 + i).toStdString());
        fx->setCountdownCaption(QString::number(i));
        // No event loop runs between setting the values and creating the spy, so the rendering of
        // this round can't be missed.
        QSignalSpy rendered(fx.form.get(), &TfrmMain::displayRendered);
        QVERIFY(rendered.wait(1000));
        QCOMPARE(countdown->caption(), QString::number(i)); // the panel at once
        ++ticks;
    }
    // A second has room for about twenty ticks of 50 ms. Half of that is enough, which leaves
    // slack for a busy machine.
    QVERIFY(ticks >= 10);
    // The last price still reaches the title, within one interval.
    const QString last = QString::number(100 + ticks);
    // Each pass adds one tick and sets the price 100 + i, so after 20 ticks the last price is 120.
    // The title may lag behind it, hence the retry.
    QTRY_COMPARE_WITH_TIMEOUT(fx->windowTitle(), last, 2 * TfrmMain::TitleIntervalMs);
    // The starting title and at least two changes are needed, or the loop over the gaps would have
    // too little to check.
    QVERIFY(titles.size() >= 3);
    for (qsizetype i = 1; i < changedAt.size(); ++i)
        QVERIFY2(changedAt.at(i) - changedAt.at(i - 1) >= TfrmMain::TitleIntervalMs - 1,
                 qPrintable(QStringLiteral("title changes %1 ms apart")
                                .arg(changedAt.at(i) - changedAt.at(i - 1))));
}

QTEST_MAIN(TestDisplayTick)
#include "tst_display_tick.moc"
