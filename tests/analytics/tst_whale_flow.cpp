// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnalyticsFixture.h"
#include "DateTime.h"
#include "EventListModel.h"
#include "TColor.h"

#include <QTest>
#include <QTimer>
#include <climits>
#include <cstdint>

using namespace Qt::StringLiterals;
using tw::test::AnalyticsFixture;
using tw::test::AnalyticsHarness;
using FormOptions = tw::test::AnalyticsOptionsForTest;

namespace {

// One order as WhaleStep receives it. The total is signed and may be negative, and the side is
// free text: the cases below show that "buy" and an empty string both land on the sell side.
struct Message {
    std::int32_t total = 0;
    QString side;
};
using Messages = QList<Message>;

Message buy(std::int32_t total) {
    return {total, u"Buy"_s};
}
Message sell(std::int32_t total) {
    return {total, u"Sell"_s};
}

// Ten names, Level1Bull.wav and Level1Bear.wav up to level 5. A fixture given this list finds a
// file for each level and side, so a missing sound then comes from the options or the level and
// not from an absent file.
const QStringList AllLevelSounds = [] {
    QStringList files;
    for (int level = 1; level <= 5; ++level)
        files << u"Level%1Bull.wav"_s.arg(level) << u"Level%1Bear.wav"_s.arg(level);
    return files;
}();

// The names go into filesInWorkingDir, the list that decides whether the form finds a sound file.
// Pass a shorter or empty list to test an absent file.
FormOptions withSoundFiles(QStringList files = AllLevelSounds) {
    FormOptions options;
    options.filesInWorkingDir = std::move(files);
    return options;
}

// Check box states for one test. With onlyPumpDump true the level balloons stay hidden, so a test
// that expects one must set it to false. Designated initializers must name the members in this
// order, and a member left out keeps its default.
struct Options {
    bool noAudio = false;
    bool onlyPumpDump = true;
    bool notifications = true;
    std::array<bool, 5> levels{true, true, true, true, true};
};

// The form's own defaults unless a test says otherwise; the settings file
// leaves a first start with different ones.
void setOptions(AnalyticsHarness& form, const Options& options) {
    form.chkNoAudioAlert->setChecked(options.noAudio);
    form.chkOnlyPumpDump->setChecked(options.onlyPumpDump);
    form.chkNotifications->setChecked(options.notifications);
    // Index i belongs to level i + 1, the same offset that levelAlertOptions uses when it clears
    // one box.
    const std::array<tw::test::RecordingBox*, 5> boxes{
        form.ChkLevel1, form.ChkLevel2, form.ChkLevel3, form.ChkLevel4, form.ChkLevel5};
    for (std::size_t i = 0; i < boxes.size(); ++i)
        boxes[i]->setChecked(options.levels[i]);
}

// Sends the messages in order, which matters: a small order counts only while a window is open,
// and the level follows the running total of its side.
void feed(AnalyticsHarness& form, const Messages& messages) {
    for (const Message& m : messages)
        form.WhaleStep(m.total, m.side);
}

// Calls the timer's handler directly, so a countdown runs without waiting for real time. After a
// whale, eight calls show 9 down to 2 and the ninth closes the window.
void tick(AnalyticsHarness& form, int times = 1) {
    for (int i = 0; i < times; ++i)
        form.PurchaseCounterTimer(form.PurchaseCounter);
}

// Builds the expected power caption. Both amounts must already be formatted, for example
// "150,002.00".
QString powerCaption(const QString& buys, const QString& sells) {
    return u"Bulls $"_s + buys + u" vs Bears $"_s + sells;
}

} // namespace

// Needed so that a message list can be a column in a test table and be read back with QFETCH. The
// macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Messages)

class TestWhaleFlow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs each private slot as a test and takes its rows from the slot of the same name
    // with _data added. Renaming one of a pair without the other separates the test from its
    // table.
    void whaleAccounting_data();
    void whaleAccounting();
    void levelBoundariesPickTheirRow_data();
    void levelBoundariesPickTheirRow();
    void smallMessageBeforeAnyWhaleChangesNothing();
    void firstWhaleOpensTheWindow();
    void ordersLeaveNumbersNotTexts();
    void levelNotificationCarriesTimeSideAndTotal();
    void milestonesAtSixthEleventhTwentyFirstFiftiethHundredth();
    void countdownAndSummaryRow_data();
    void countdownAndSummaryRow();
    void sentimentOfTheSummaryRow_data();
    void sentimentOfTheSummaryRow();
    void whaleAtTheSixthTickProlongsTheWindow();
    void whaleInARunningCountdownKeepsTheTimersPeriod();
    void afterTheSummarySmallMessagesDoNotCount();
    void levelAlertOptions_data();
    void levelAlertOptions();
    void tradingViewAlert_data();
    void tradingViewAlert();
    void impactWordsThroughTheForm_data();
    void impactWordsThroughTheForm();
    void impactNotification_data();
    void impactNotification();
};

// The expected totals include a weight of twice the level on top of the amounts. A buy of 150000
// is level 1 and gives 150000 + 2 = 150002.
void TestWhaleFlow::whaleAccounting_data() {
    QTest::addColumn<Messages>("messages");
    QTest::addColumn<quint64>("buys");
    QTest::addColumn<quint64>("sells");
    QTest::addColumn<int>("buyWhales");
    QTest::addColumn<int>("sellWhales");
    QTest::addColumn<bool>("trigger");
    QTest::addColumn<QStringList>("sounds");

    QTest::newRow("99999 is no whale")
        << Messages{buy(99999)} << quint64{0} << quint64{0} << 0 << 0 << false << QStringList{};
    QTest::newRow("100000 is a whale") << Messages{buy(100000)} << quint64{100002} << quint64{0}
                                       << 1 << 0 << true << QStringList{u"Level1Bull.wav"_s};
    QTest::newRow("150000 buy") << Messages{buy(150000)} << quint64{150002} << quint64{0} << 1 << 0
                                << true << QStringList{u"Level1Bull.wav"_s};
    // The weight of levels 1 to 5 goes to the buy total whatever the side.
    QTest::newRow("500000 sell") << Messages{sell(500000)} << quint64{4} << quint64{500000} << 0
                                 << 1 << true << QStringList{u"Level2Bear.wav"_s};
    // The second order alone would be level 1. Added to the first it makes 150002 + 300000 =
    // 450002, which is past 400000, so level 2 sounds and its weight is 4.
    QTest::newRow("running total picks level 2")
        << Messages{buy(150000), buy(300000)} << quint64{150002 + 300000 + 4} << quint64{0} << 2
        << 0 << true << QStringList{u"Level1Bull.wav"_s, u"Level2Bull.wav"_s};
    // Above 10000000 the weight changes sides: level 5 gives 2 * 5 = 10, here on the sell total
    // although the order is a buy.
    QTest::newRow("12000000 buy weighs on the sell total")
        << Messages{buy(12000000)} << quint64{12000000} << quint64{10} << 1 << 0 << true
        << QStringList{u"Level5Bull.wav"_s};
    // Once a whale has opened the window, an order below 100000 adds its plain amount. It brings
    // no weight, no whale count and no sound.
    QTest::newRow("small sell while triggered")
        << Messages{buy(150000), sell(5000)} << quint64{150002} << quint64{5000} << 1 << 0 << true
        << QStringList{u"Level1Bull.wav"_s};
    // A negative amount is added like any other small order, so 150002 - 2 leaves 150000.
    QTest::newRow("negative small total while triggered")
        << Messages{buy(150000), buy(-2)} << quint64{150000} << quint64{0} << 1 << 0 << true
        << QStringList{u"Level1Bull.wav"_s};
    QTest::newRow("lower-case buy is the sell side")
        << Messages{{150000, u"buy"_s}} << quint64{2} << quint64{150000} << 0 << 1 << true
        << QStringList{u"Level1Bear.wav"_s};
    QTest::newRow("empty side is the sell side")
        << Messages{{150000, QString()}} << quint64{2} << quint64{150000} << 0 << 1 << true
        << QStringList{u"Level1Bear.wav"_s};
    QTest::newRow("both sides in one window")
        << Messages{sell(500000), buy(450000)} << quint64{4 + 450000 + 4} << quint64{500000} << 1
        << 1 << true << QStringList{u"Level2Bear.wav"_s, u"Level2Bull.wav"_s};
    // 4 + 499992 + 4 against 500000: the power panel takes the buyers' colour.
    QTest::newRow("a tie of the side totals")
        << Messages{sell(500000), buy(499992)} << quint64{500000} << quint64{500000} << 1 << 1
        << true << QStringList{u"Level2Bear.wav"_s, u"Level2Bull.wav"_s};
}

// Feeds one row into a fresh form and checks totals, whale counts, trigger and the sounds in the
// order they were played. The panels are checked only when a whale triggered, because before that
// they keep their starting state.
void TestWhaleFlow::whaleAccounting() {
    QFETCH(Messages, messages);
    QFETCH(quint64, buys);
    QFETCH(quint64, sells);
    QFETCH(int, buyWhales);
    QFETCH(int, sellWhales);
    QFETCH(bool, trigger);
    QFETCH(QStringList, sounds);

    AnalyticsFixture fx(withSoundFiles());
    setOptions(*fx, {});
    feed(*fx, messages);
    QCOMPARE(fx->TotalPurchaseBuys, buys);
    QCOMPARE(fx->TotalPurchaseSells, sells);
    QCOMPARE(fx->WhaleIntensityBuy, buyWhales);
    QCOMPARE(fx->WhaleIntensitySale, sellWhales);
    QCOMPARE(fx->WhaleTrigger, trigger);
    QCOMPARE(fx.platform.sounds, sounds);
    if (trigger) {
        QCOMPARE(fx->txtWhaleActivity->caption(), QString::number(buyWhales + sellWhales));
        // The comparison is strict, so equal totals take the buyers' colour.
        QCOMPARE(fx->txtPurchaisingPower->color(), buys < sells ? tw::clSellers : tw::clBuyers);
    }
}

// Each row names the first total of a band. The loop also adds the total just below it, which must
// still behave like the band before, so both sides of each edge are covered.
void TestWhaleFlow::levelBoundariesPickTheirRow_data() {
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("weightOnBuys");
    // clang-format off
    const struct { int from; int level; bool weightOnBuys; } rows[] = {
        {  100000, 1, true},
        {  400000, 2, true},
        { 1000000, 3, true},
        { 4000000, 4, true},
        { 8500001, 5, true},
        {10000001, 5, false},
    };
    // clang-format on
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        QTest::addRow("%d", rows[i].from) << rows[i].from << rows[i].level << rows[i].weightOnBuys;
        // The first row has no band before it; 99999 is no whale and is covered in
        // whaleAccounting. For the last row this adds 10000000, which is still level 5 with its
        // weight on the buys.
        if (i > 0)
            QTest::addRow("%d", rows[i].from - 1)
                << rows[i].from - 1 << rows[i - 1].level << rows[i - 1].weightOnBuys;
    }
}

// Runs each total once as a buy and once as a sell, since the bounds are the same for both sides.
// Each run needs a new fixture, because totals left from the first would move the second to
// another level.
void TestWhaleFlow::levelBoundariesPickTheirRow() {
    QFETCH(int, total);
    QFETCH(int, level);
    QFETCH(bool, weightOnBuys);
    for (const bool buySide : {true, false}) {
        AnalyticsFixture fx(withSoundFiles());
        setOptions(*fx, {});
        feed(*fx, {buySide ? buy(total) : sell(total)});
        const QString file = u"Level%1%2.wav"_s.arg(level).arg(buySide ? u"Bull"_s : u"Bear"_s);
        QCOMPARE(fx.platform.sounds, QStringList{file});
        const auto weight = static_cast<quint64>(2 * level);
        const auto t = static_cast<quint64>(total);
        // The order's side and the weight's side are independent. A buy of 10000001 gives buys
        // 10000001 and sells 10; a sell of the same size gives buys 0 and sells 10000011.
        QCOMPARE(fx->TotalPurchaseBuys, (buySide ? t : 0) + (weightOnBuys ? weight : 0));
        QCOMPARE(fx->TotalPurchaseSells, (buySide ? 0 : t) + (weightOnBuys ? 0 : weight));
    }
}

// Without an open window, orders below 100000 must leave no trace, whatever their side or sign.
// Caption and colour are read first and compared afterwards, so the test does not depend on what
// the form starts with.
void TestWhaleFlow::smallMessageBeforeAnyWhaleChangesNothing() {
    AnalyticsFixture fx(withSoundFiles());
    setOptions(*fx, {});
    const QString caption = fx->txtPurchaisingPower->caption();
    const tw::TColor colour = fx->txtPurchaisingPower->color();
    feed(*fx, {sell(5000), buy(99999), buy(-5)});
    QCOMPARE(fx->TotalPurchaseBuys, 0u);
    QCOMPARE(fx->TotalPurchaseSells, 0u);
    QCOMPARE(fx->txtPurchaisingPower->caption(), caption);
    QCOMPARE(fx->txtPurchaisingPower->color(), colour);
    QVERIFY(!fx->PurchaseCounter->isActive());
    QVERIFY(!fx->PurchaseTimerActive && !fx->WhaleActivity && !fx->WhaleTrigger);
    QVERIFY(fx.platform.sounds.isEmpty());
}

// The window formats the count and the power caption when it paints them.
void TestWhaleFlow::ordersLeaveNumbersNotTexts() {
    AnalyticsFixture fx(withSoundFiles());
    setOptions(*fx, {});
    // Whales and small orders are mixed on purpose. The fourth message lifts the sells to 405000
    // and is the second whale, hence the count of 2 at the end.
    feed(*fx, {buy(150000), sell(5000), buy(7000), sell(400000), buy(1)});
    QCOMPARE(fx->textsGiven, 0);
    // Each of the five messages hands over two numbers, the small ones included, and no finished
    // text.
    QCOMPARE(fx->numbersGiven, 2 * 5);
    QCOMPARE(fx->txtPurchaisingPower->caption(),
             powerCaption(tw::formatN(double(fx->TotalPurchaseBuys)),
                          tw::formatN(double(fx->TotalPurchaseSells))));
    QCOMPARE(fx->txtWhaleActivity->caption(), u"2"_s);
}

// Follows one window through its first whale, a second whale during the countdown and a small
// order. The steps build on each other, so the expected totals depend on everything fed before.
void TestWhaleFlow::firstWhaleOpensTheWindow() {
    AnalyticsFixture fx(withSoundFiles());
    setOptions(*fx, {});
    // The form takes the start from the clock, so the test reads the clock before and after and
    // accepts any time between.
    const tw::TDateTime before = tw::Now();
    feed(*fx, {buy(150000)});
    const tw::TDateTime after = tw::Now();
    QVERIFY(fx->PurchaseTimerActive && fx->WhaleActivity && fx->WhaleTrigger);
    QVERIFY(fx->PurchaseStart >= before && fx->PurchaseStart <= after);
    QVERIFY(fx->PurchaseCounter->isActive());
    QCOMPARE(fx->TotalPurchaseCounterReset, 0);
    QCOMPARE(fx->txtPurchaisingPower->caption(), powerCaption(u"150,002.00"_s, u"0.00"_s));
    QCOMPARE(fx->txtPurchaisingPower->color(), tw::clBuyers);
    QCOMPARE(fx->txtWhaleActivity->caption(), u"1"_s);
    // Level 1 asks for no notification.
    QVERIFY(fx.platform.notifications.empty());

    // A second whale keeps the window's start and restarts the countdown.
    const tw::TDateTime start = fx->PurchaseStart;
    tick(*fx, 3);
    QCOMPARE(fx->txtcountdown->caption(), u"7"_s);
    feed(*fx, {sell(500000)});
    QCOMPARE(fx->PurchaseStart, start);
    QCOMPARE(fx->TotalPurchaseCounterReset, 0);
    tick(*fx);
    QCOMPARE(fx->txtcountdown->caption(), u"9"_s);
    // The sell of 500000 is level 2 and puts its weight of 4 on the buys: 150002 + 4 = 150006.
    QCOMPARE(fx->txtPurchaisingPower->caption(), powerCaption(u"150,006.00"_s, u"500,000.00"_s));
    QCOMPARE(fx->txtPurchaisingPower->color(), tw::clSellers);
    QCOMPARE(fx->txtWhaleActivity->caption(), u"2"_s);

    // Small orders now count, without touching counts, sounds or the countdown.
    fx.platform.sounds.clear();
    feed(*fx, {sell(5000)});
    QCOMPARE(fx->TotalPurchaseSells, 505000u);
    QCOMPARE(fx->txtPurchaisingPower->caption(), powerCaption(u"150,006.00"_s, u"505,000.00"_s));
    // Still 1 from the tick above. A whale would have set it back to 0.
    QCOMPARE(fx->TotalPurchaseCounterReset, 1);
    QCOMPARE(fx->WhaleIntensitySale, 1);
    QVERIFY(fx.platform.sounds.isEmpty());
}

// Level 1 raises no balloon and level 2 does. The text names the amount of the order itself,
// 250000, and not the running total that chose the level.
void TestWhaleFlow::levelNotificationCarriesTimeSideAndTotal() {
    AnalyticsFixture fx;
    setOptions(*fx, {.onlyPumpDump = false});
    const QString before = tw::TimeToStr(QTime::currentTime());
    feed(*fx, {buy(250000)}); // level 1: no notification
    QVERIFY(fx.platform.notifications.empty());
    feed(*fx, {buy(250000)}); // running total 500002: level 2
    const QString after = tw::TimeToStr(QTime::currentTime());
    QCOMPARE(fx.platform.notifications.size(), 1u);
    const auto& n = fx.platform.notifications.front();
    QCOMPARE(n.title, u"TIDEWATCH !"_s);
    QCOMPARE(n.timeoutSecs, 10);
    // The clock may pass to the next second during the call, so the time read before and the one
    // read after are both accepted. The blank at the end belongs to the text.
    const QStringList expected{before + u" - Buy 250000 "_s, after + u" - Buy 250000 "_s};
    QVERIFY2(expected.contains(n.text), qPrintable(n.text));
    // No sound file in the working directory: nothing is played.
    QVERIFY(fx.platform.sounds.isEmpty());
}

// Feeds 120 whales into one window without a tick, so the count is never reset, and records which
// ones raise a balloon. Every third is a sell, which keeps the buys ahead and the title bullish
// throughout.
void TestWhaleFlow::milestonesAtSixthEleventhTwentyFirstFiftiethHundredth() {
    AnalyticsFixture fx;
    setOptions(*fx, {}); // level notifications off, impact notifications on
    std::vector<int> raisedAt;
    for (int whale = 1; whale <= 120; ++whale) {
        const std::size_t before = fx.platform.notifications.size();
        feed(*fx, {whale % 3 == 0 ? sell(100000) : buy(100000)});
        // Compares the number of balloons around each whale, so one at an unexpected count would
        // show up in raisedAt and fail the comparison after the loop.
        if (fx.platform.notifications.size() != before) {
            QCOMPARE(fx.platform.notifications.size(), before + 1);
            raisedAt.push_back(whale);
            const auto& n = fx.platform.notifications.back();
            QCOMPARE(n.timeoutSecs, 10);
            QCOMPARE(n.title, u"!! Bullish Signal !!"_s);
            QVERIFY2(n.text.startsWith(whale == 6 ? u"Possible big move incoming\r\nImpact: "_s
                                                  : u"Current impact: "_s),
                     qPrintable(n.text));
        }
    }
    QCOMPARE(raisedAt, (std::vector<int>{6, 11, 21, 50, 100}));
    // The word comes from the totals before the sixth whale: 4 buy whales of
    // 100000 plus weights lead, 400000-odd is "Mild".
    QCOMPARE(fx.platform.notifications.front().text,
             u"Possible big move incoming\r\nImpact: Mild"_s);

    // A closed window starts counting again.
    tick(*fx, 9);
    // Without this the five balloons of the first window would be counted again. The next six
    // whales must then raise exactly one, at the sixth.
    fx.platform.notifications.clear();
    for (int whale = 1; whale <= 6; ++whale)
        feed(*fx, {buy(100000)});
    QCOMPARE(fx.platform.notifications.size(), 1u);
}

// In the tie, the buy gives 200002 and the sell of 200004 adds its weight of 2 to the buys, so
// both sides end at 200004.
void TestWhaleFlow::countdownAndSummaryRow_data() {
    QTest::addColumn<Messages>("messages");
    QTest::addColumn<QStringList>("totalsAndWord");
    QTest::newRow("150000 buy") << Messages{buy(150000)}
                                << QStringList{u"150,002.00"_s, u"0.00"_s, u"Bullish"_s};
    QTest::newRow("500000 sell") << Messages{sell(500000)}
                                 << QStringList{u"4.00"_s, u"500,000.00"_s, u"Bearish"_s};
    QTest::newRow("tie") << Messages{buy(200000), sell(200004)}
                         << QStringList{u"200,004.00"_s, u"200,004.00"_s, u"Borish"_s};
}

// Walks a window to its end: eight ticks only change the caption, and the ninth writes the summary
// row, stops the timer and clears the totals and counts.
void TestWhaleFlow::countdownAndSummaryRow() {
    QFETCH(Messages, messages);
    QFETCH(QStringList, totalsAndWord);

    AnalyticsFixture fx;
    setOptions(*fx, {});
    const int rowsBefore = fx->eventList().count();
    feed(*fx, messages);
    // A window of 21.6 seconds.
    fx->PurchaseStart = tw::Now() - 21.6 / 86400.0;
    for (int t = 1; t <= 8; ++t) {
        tick(*fx);
        QCOMPARE(fx->txtcountdown->caption(), QString::number(10 - t));
        QCOMPARE(fx->eventList().count(), rowsBefore);
        QVERIFY(fx->PurchaseCounter->isActive());
    }
    // Read after the start was moved back, so the later comparison shows that closing the window
    // leaves PurchaseStart alone.
    const tw::TDateTime start = fx->PurchaseStart;
    const QString eventTimeBefore = tw::DateTimeToStr(tw::Now());
    tick(*fx);
    const QString eventTimeAfter = tw::DateTimeToStr(tw::Now());

    QCOMPARE(fx->eventList().count(), rowsBefore + 1);
    // The new row is found at index 0, ahead of the rows that were there before.
    const tw::EventRow& row = fx->eventList().row(0);
    QVERIFY2(row.caption == eventTimeBefore || row.caption == eventTimeAfter,
             qPrintable(row.caption));
    // The duration drops the fraction, so 21.6 seconds shows as 21. The 0.4 seconds left before 22
    // give the test time to run.
    QCOMPARE(row.subItems, QStringList{tw::TimeToStr(QTime(0, 0, 21))} + totalsAndWord);
    QVERIFY(fx->PurchaseElapsed < 0);
    QCOMPARE(fx->PurchaseStart, start);

    // Reset.
    QCOMPARE(fx->txtcountdown->caption(), QString());
    QCOMPARE(fx->txtWhaleActivity->caption(), QString());
    QCOMPARE(fx->txtPurchaisingPower->caption(), powerCaption(u"0.00"_s, u"0.00"_s));
    QCOMPARE(fx->txtPurchaisingPower->color(), tw::clBtnFace);
    QVERIFY(!fx->PurchaseCounter->isActive());
    QVERIFY(!fx->WhaleTrigger && !fx->PurchaseTimerActive && !fx->WhaleActivity);
    QCOMPARE(fx->TotalPurchaseBuys, 0u);
    QCOMPARE(fx->TotalPurchaseSells, 0u);
    QCOMPARE(fx->TotalPurchaseCounterReset, 0);
    QCOMPARE(fx->WhaleIntensityBuy, 0);
    QCOMPARE(fx->WhaleIntensitySale, 0);
}

// Each amount is tried as the larger side against 7, once for sells and once for buys. The amounts
// sit on the edges of the bands: 999999 is the last plain "Bearish" and 1000000 the first
// "Extremely Bearish".
void TestWhaleFlow::sentimentOfTheSummaryRow_data() {
    QTest::addColumn<quint64>("buys");
    QTest::addColumn<quint64>("sells");
    QTest::addColumn<QStringList>("subItemsAfterTime");

    // Expected amounts use the default locale with two decimals, so 7 becomes "7.00".
    const auto n = [](quint64 v) { return QLocale().toString(double(v), 'f', 2); };
    struct Row {
        quint64 larger;
        QString bear;
        QString bull;
    };
    const Row rows[] = {
        {999999, u"Bearish"_s, u"Bullish"_s},
        {1000000, u"Extremely Bearish"_s, u"Extremely Bullish"_s},
        {2500000, u"Insanely Bearish"_s, u"Insanely Bullish"_s},
        {4600000, u"Raging Bear"_s, u"Raging Bull"_s},
        {55000000, u"Raging Bear"_s, u"Raging Bull"_s},
        {55000001, u"Bearish Rampage"_s, u"Bullish Rampage"_s},
        {3000000000u, u"Bearish Rampage"_s, u"Bullish Rampage"_s},
    };
    for (const Row& row : rows) {
        QTest::addRow("sells %llu", row.larger)
            << quint64{7} << row.larger << QStringList{n(7), n(row.larger), row.bear};
        QTest::addRow("buys %llu", row.larger)
            << row.larger << quint64{7} << QStringList{n(row.larger), n(7), row.bull};
    }
    QTest::newRow("tie past 2^31") << quint64{3000000000u} << quint64{3000000000u}
                                   << QStringList{n(3000000000u), n(3000000000u), u"Borish"_s};
    // Low 32 bits in 0 to 99999: no fourth sub-item at all.
    const quint64 wrappedSmall = (quint64{1} << 32) + 5;
    // 2^32 + 5 is 4294967301 and its low 32 bits are 5. The expected list therefore ends after the
    // two totals.
    QTest::newRow("no word") << wrappedSmall << quint64{0} << QStringList{n(wrappedSmall), n(0)};
}

// The whale is needed only to open a window that nine ticks can close. Its own totals are
// overwritten before the ticks, which lets a row use amounts that do not fit the 32-bit total of a
// message.
void TestWhaleFlow::sentimentOfTheSummaryRow() {
    QFETCH(quint64, buys);
    QFETCH(quint64, sells);
    QFETCH(QStringList, subItemsAfterTime);

    AnalyticsFixture fx;
    setOptions(*fx, {});
    feed(*fx, {buy(150000)});
    fx->TotalPurchaseBuys = buys;
    fx->TotalPurchaseSells = sells;
    tick(*fx, 9);
    // The first sub-item is the duration, which depends on the clock, so it is left out of the
    // comparison.
    QCOMPARE(fx->eventList().row(0).subItems.mid(1), subItemsAfterTime);
}

// A whale in the middle of the countdown gives a full nine ticks again, so this window takes 6 + 9
// = 15 ticks. It still ends in one row and keeps its first start.
void TestWhaleFlow::whaleAtTheSixthTickProlongsTheWindow() {
    AnalyticsFixture fx;
    setOptions(*fx, {});
    feed(*fx, {buy(150000)});
    const tw::TDateTime start = fx->PurchaseStart;
    const int rowsBefore = fx->eventList().count();
    tick(*fx, 6);
    QCOMPARE(fx->txtcountdown->caption(), u"4"_s);
    feed(*fx, {buy(150000)});
    tick(*fx);
    QCOMPARE(fx->txtcountdown->caption(), u"9"_s);
    tick(*fx, 7);
    QCOMPARE(fx->txtcountdown->caption(), u"2"_s);
    QCOMPARE(fx->eventList().count(), rowsBefore);
    tick(*fx);
    QCOMPARE(fx->eventList().count(), rowsBefore + 1);
    QCOMPARE(fx->PurchaseStart, start);
    // Both whales are level 1, the second with a running total of 300002, so the buys are 150002 +
    // 150000 + 2 = 300004.
    QCOMPARE(fx->eventList().row(0).subItems.at(1), u"300,004.00"_s);
}

// A whale sets the tick count back to 0 but leaves the running timer alone. The next tick can
// therefore come sooner than a whole period after that whale.
void TestWhaleFlow::whaleInARunningCountdownKeepsTheTimersPeriod() {
    AnalyticsFixture fx;
    setOptions(*fx, {});
    feed(*fx, {buy(150000)});
    QVERIFY(fx->PurchaseCounter->isActive());
    const int timerId = fx->PurchaseCounter->timerId();
    // Well below the period of 1200 ms, so no tick is due yet, but long enough for the remaining
    // time to differ clearly from a fresh period.
    QTest::qWait(300);
    const int remaining = fx->PurchaseCounter->remainingTime();
    feed(*fx, {sell(500000)});
    // Restarting would give a new timer with a whole period ahead.
    QCOMPARE(fx->PurchaseCounter->timerId(), timerId);
    QVERIFY(fx->PurchaseCounter->remainingTime() <= remaining);
    QCOMPARE(fx->PurchaseCounter->interval(), 1200);
    QCOMPARE(fx->TotalPurchaseCounterReset, 0);
}

// Closing the window also ends the counting of small orders, which stay ignored until the next
// whale. 99999 is the largest amount that does not open a new window.
void TestWhaleFlow::afterTheSummarySmallMessagesDoNotCount() {
    AnalyticsFixture fx;
    setOptions(*fx, {});
    feed(*fx, {buy(150000)});
    tick(*fx, 9);
    feed(*fx, {sell(5000), buy(99999)});
    QCOMPARE(fx->TotalPurchaseBuys, 0u);
    QCOMPARE(fx->TotalPurchaseSells, 0u);
    QCOMPARE(fx->txtPurchaisingPower->color(), tw::clBtnFace);
    QVERIFY(!fx->PurchaseCounter->isActive());
}

// Sound and balloon are decided separately. The sound needs audio on, the box of that level ticked
// and the file present; the balloon needs alert and notifications on and onlyPumpDump off.
void TestWhaleFlow::levelAlertOptions_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("alert");
    QTest::addColumn<bool>("buyside");
    QTest::addColumn<bool>("noAudio");
    QTest::addColumn<int>("uncheckedLevel"); // 0: every level box ticked
    QTest::addColumn<bool>("onlyPumpDump");
    QTest::addColumn<bool>("notifications");
    QTest::addColumn<bool>("filePresent");
    QTest::addColumn<bool>("sound");
    QTest::addColumn<bool>("notification");

    QTest::newRow("level 2 muted")
        << 2 << true << true << true << 0 << true << true << true << false << false;
    QTest::newRow("level 3 box off, balloon still")
        << 3 << true << false << false << 3 << false << true << true << false << true;
    QTest::newRow("level 3 box of another level off")
        << 3 << true << false << false << 2 << false << true << true << true << true;
    QTest::newRow("level 4 file present")
        << 4 << false << true << false << 0 << true << true << true << true << false;
    QTest::newRow("level 4 file absent")
        << 4 << false << true << false << 0 << true << true << false << false << false;
    QTest::newRow("only pump/dump hides the balloon")
        << 5 << true << true << false << 0 << true << true << true << true << false;
    QTest::newRow("notifications off")
        << 5 << true << true << false << 0 << false << false << true << true << false;
    QTest::newRow("alert false") << 5 << false << true << false << 0 << false << true << true
                                 << true << false;
    // Level 0 has no box, so nothing plays even though its file is present. The balloon still
    // appears and the weight is 2 * 0 = 0.
    QTest::newRow("level 0 allows no sound")
        << 0 << true << false << false << 0 << false << true << true << false << true;
}

// Calls playLevelAlert directly, without WhaleStep, so each argument and option can be varied
// alone. Trigger and weight are checked on every row because neither depends on sound or balloon.
void TestWhaleFlow::levelAlertOptions() {
    QFETCH(int, level);
    QFETCH(bool, alert);
    QFETCH(bool, buyside);
    QFETCH(bool, noAudio);
    QFETCH(int, uncheckedLevel);
    QFETCH(bool, onlyPumpDump);
    QFETCH(bool, notifications);
    QFETCH(bool, filePresent);
    QFETCH(bool, sound);
    QFETCH(bool, notification);

    // The Bull name is used on every row, also where buyside is false. The weight follows the
    // buyside argument and not the file name.
    const QString file = u"Level%1Bull.wav"_s.arg(level);
    AnalyticsFixture fx(withSoundFiles(filePresent ? QStringList{file} : QStringList{}));
    Options options{
        .noAudio = noAudio, .onlyPumpDump = onlyPumpDump, .notifications = notifications};
    if (uncheckedLevel > 0)
        options.levels[static_cast<std::size_t>(uncheckedLevel - 1)] = false;
    setOptions(*fx, options);
    // Different starting values show which total received the weight. Level 3 with buyside false
    // leaves 1000 and makes 2006.
    fx->TotalPurchaseBuys = 1000;
    fx->TotalPurchaseSells = 2000;

    fx->playLevelAlert(file, level, alert, u"note"_s, buyside);

    QVERIFY(fx->WhaleTrigger);
    const auto weight = static_cast<quint64>(2 * level);
    QCOMPARE(fx->TotalPurchaseBuys, 1000 + (buyside ? weight : 0));
    QCOMPARE(fx->TotalPurchaseSells, 2000 + (buyside ? 0 : weight));
    QCOMPARE(fx.platform.sounds, sound ? QStringList{file} : QStringList{});
    QCOMPARE(fx.platform.notifications.size(), notification ? 1u : 0u);
    if (notification) {
        QCOMPARE(fx.platform.notifications.front().title, u"TIDEWATCH !"_s);
        QCOMPARE(fx.platform.notifications.front().text, u"note"_s);
        QCOMPARE(fx.platform.notifications.front().timeoutSecs, 10);
    }
}

// All rows run with audio muted and every level box cleared, yet the sound plays whenever the file
// is present. The balloon still obeys onlyPumpDump and notifications.
void TestWhaleFlow::tradingViewAlert_data() {
    QTest::addColumn<bool>("filePresent");
    QTest::addColumn<bool>("onlyPumpDump");
    QTest::addColumn<bool>("notifications");
    QTest::addColumn<bool>("notification");
    QTest::newRow("muted options do not apply") << true << true << true << false;
    QTest::newRow("balloon") << true << false << true << true;
    QTest::newRow("absent file, no balloon") << false << false << false << false;
}

void TestWhaleFlow::tradingViewAlert() {
    QFETCH(bool, filePresent);
    QFETCH(bool, onlyPumpDump);
    QFETCH(bool, notifications);
    QFETCH(bool, notification);
    AnalyticsFixture fx(withSoundFiles(filePresent ? QStringList{u"short.wav"_s} : QStringList{}));
    setOptions(*fx, {.noAudio = true,
                     .onlyPumpDump = onlyPumpDump,
                     .notifications = notifications,
                     .levels = {false, false, false, false, false}});
    fx->playTradingViewAlert(u"short.wav"_s, true, u"sell now"_s);
    QCOMPARE(fx.platform.sounds, filePresent ? QStringList{u"short.wav"_s} : QStringList{});
    QCOMPARE(fx.platform.notifications.size(), notification ? 1u : 0u);
    if (notification)
        QCOMPARE(fx.platform.notifications.front().text, u"sell now"_s);
    // Unlike a level alert, this one neither opens the trigger nor adds weight to a total.
    QVERIFY(!fx->WhaleTrigger);
    QCOMPARE(fx->TotalPurchaseBuys + fx->TotalPurchaseSells, 0u);
}

// The larger side chooses the wording, and the case of the first letter tells the two apart:
// "moderate" when buys lead, "Moderate" when sells lead.
void TestWhaleFlow::impactWordsThroughTheForm_data() {
    QTest::addColumn<quint64>("buys");
    QTest::addColumn<quint64>("sells");
    QTest::addColumn<QString>("word");
    QTest::newRow("buys lead") << quint64{5000000} << quint64{100} << u"moderate"_s;
    QTest::newRow("sells lead") << quint64{100} << quint64{5000000} << u"Moderate"_s;
    QTest::newRow("tie") << quint64{350000} << quint64{350000} << u"Low"_s;
    // 2147483648 is 2^31, one more than a signed 32-bit integer can hold. Read as one it is
    // negative, and no word is returned.
    QTest::newRow("negative reading") << quint64{2147483648u} << quint64{0} << QString();
}

void TestWhaleFlow::impactWordsThroughTheForm() {
    QFETCH(quint64, buys);
    QFETCH(quint64, sells);
    QFETCH(QString, word);
    AnalyticsFixture fx;
    fx->TotalPurchaseBuys = buys;
    fx->TotalPurchaseSells = sells;
    QCOMPARE(fx->GetImpactLevel(), word);
}

// bigmove chooses the first part of the text and the totals choose title and word. The bearish
// title needs sells strictly above buys, so a tie is titled bullish while its word is the
// capitalised one of the sell side.
void TestWhaleFlow::impactNotification_data() {
    QTest::addColumn<bool>("bigmove");
    QTest::addColumn<quint64>("buys");
    QTest::addColumn<quint64>("sells");
    QTest::addColumn<bool>("notifications");
    QTest::addColumn<bool>("onlyPumpDump");
    QTest::addColumn<QString>("title"); // empty: nothing shown
    QTest::addColumn<QString>("text");

    QTest::newRow("big move, bearish")
        << true << quint64{2000000} << quint64{3000000} << true << false
        << u"!! Bearish Warning !!"_s << u"Possible big move incoming\r\nImpact: Mild"_s;
    // With no word for the amount, the balloon is still shown and its text ends after the colon
    // and blank.
    QTest::newRow("plain, no word") << false << quint64{1500000000} << quint64{0} << true << false
                                    << u"!! Bullish Signal !!"_s << u"Current impact: "_s;
    QTest::newRow("tie is bullish with the sell word")
        << false << quint64{5000000} << quint64{5000000} << true << true
        << u"!! Bullish Signal !!"_s << u"Current impact: Moderate"_s;
    QTest::newRow("notifications off")
        << true << quint64{1} << quint64{2} << false << false << QString() << QString();
    QTest::newRow("only pump/dump does not matter")
        << false << quint64{1} << quint64{2} << true << true << u"!! Bearish Warning !!"_s
        << u"Current impact: Low"_s;
}

// Sound files are all present and audio is on, so the empty sound list shows that this
// notification makes no sound of its own.
void TestWhaleFlow::impactNotification() {
    QFETCH(bool, bigmove);
    QFETCH(quint64, buys);
    QFETCH(quint64, sells);
    QFETCH(bool, notifications);
    QFETCH(bool, onlyPumpDump);
    QFETCH(QString, title);
    QFETCH(QString, text);

    AnalyticsFixture fx(withSoundFiles());
    setOptions(*fx, {.onlyPumpDump = onlyPumpDump, .notifications = notifications});
    fx->TotalPurchaseBuys = buys;
    fx->TotalPurchaseSells = sells;
    fx->ShowImpactNotification(bigmove);
    QVERIFY(fx.platform.sounds.isEmpty());
    // An empty title marks a row that expects no balloon. The early return keeps front() from
    // being called on an empty list.
    if (title.isEmpty()) {
        QVERIFY(fx.platform.notifications.empty());
        return;
    }
    QCOMPARE(fx.platform.notifications.size(), 1u);
    QCOMPARE(fx.platform.notifications.front().title, title);
    QCOMPARE(fx.platform.notifications.front().text, text);
    QCOMPARE(fx.platform.notifications.front().timeoutSecs, 10);
}

// Supplies main() with the application object that the form's timer and qWait need for their event
// loop. The include after it brings in the meta-object code for the test class, which is needed
// here because the class is declared in a source file.
QTEST_MAIN(TestWhaleFlow)
#include "tst_whale_flow.moc"
