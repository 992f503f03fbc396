// SPDX-License-Identifier: GPL-3.0-or-later
// Snooze and quiet hours on top of the option boxes: what each alert kind
// plays and shows, read from the recording platform.

#include "AlertGate.h"
#include "AnalyticsFixture.h"

#include <QTest>

using namespace Qt::StringLiterals;
using tw::test::AnalyticsFixture;

namespace {

// Fires one alert of a chosen kind through the harness for each row and counts the sounds and
// notifications that reach the recording platform. Before that, a row sets the mute and
// notification boxes, a snooze and the quiet hours, and a fixed clock makes the result independent
// of the time of the run. The second pair of slots checks how the end of a snooze is worked out
// from the moment it is chosen. Each slot ending in _data fills the table for the slot of the same
// name, and the column names have to match those fetched there.
enum class Kind { Level, Signal, Impact, Liquidation };
// Where the end of the snooze lies as seen from Now: 60 seconds ahead, one second back, or exactly
// on it.
enum class Snooze { None, Active, Expired, EndsNow };

// 02:30 local time (the tests run in UTC).
const QDateTime Now(QDate(2027, 3, 10), QTime(2, 30));

// Builds quiet hours that are switched on. Unless the last argument says otherwise, they take away
// the sound and leave the notification.
tw::QuietHours quiet(QTime from, QTime to, bool notificationsOff = false) {
    return {true, from, to, notificationsOff};
}

} // namespace

// Needed to carry the type in a test column. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Snooze)
Q_DECLARE_METATYPE(tw::QuietHours)

class TestAlertGate : public QObject {
    Q_OBJECT
private slots:
    void gating_data();
    void gating();
    void snoozeEnds_data();
    void snoozeEnds();
};

// The first five columns are the settings and the last two the expected result. Values are
// streamed by position, so a new column has to be added at the same place in every row.
void TestAlertGate::gating_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<bool>("notifications");
    QTest::addColumn<Snooze>("snooze");
    QTest::addColumn<tw::QuietHours>("quietHours");
    QTest::addColumn<bool>("sound");
    QTest::addColumn<bool>("notification");

    // Default quiet hours, which are expected to silence nothing.
    const tw::QuietHours none;
    const QTime t0100(1, 0), t0230(2, 30), t0300(3, 0), t0400(4, 0), t0500(5, 0);
    const QTime t2200(22, 0), t2300(23, 0), t0200(2, 0), t0700(7, 0);
    using enum Kind;
    using enum Snooze;
    // clang-format off
    QTest::newRow("level, nothing set")         << Level  << false << true  << None    << none << true  << true;
    QTest::newRow("level, muted")               << Level  << true  << true  << None    << none << false << true;
    // The mute box takes the sound from level and liquidation alerts but not from signals.
    QTest::newRow("signal, muted still sounds") << Signal << true  << true  << None    << none << true  << true;
    QTest::newRow("level, notifications off")   << Level  << false << false << None    << none << true  << false;
    // An impact is expected to be silent in every row; only its notification varies.
    QTest::newRow("impact, notifications off")  << Impact << false << false << None    << none << false << false;
    QTest::newRow("impact, nothing set")        << Impact << false << true  << None    << none << false << true;

    // An active snooze takes both the sound and the notification, whatever the kind.
    QTest::newRow("level, snoozed")             << Level  << false << true  << Active  << none << false << false;
    QTest::newRow("signal, snoozed")            << Signal << false << true  << Active  << none << false << false;
    QTest::newRow("impact, snoozed")            << Impact << false << true  << Active  << none << false << false;
    QTest::newRow("level, muted and snoozed")   << Level  << true  << true  << Active  << none << false << false;
    QTest::newRow("level, snooze expired")      << Level  << false << true  << Expired << none << true  << true;
    // The end of a snooze is exclusive: at the very moment it is set to, alerts are back.
    QTest::newRow("signal, snooze ends now")    << Signal << false << true  << EndsNow << none << true  << true;

    QTest::newRow("level, quiet inside")        << Level  << false << true  << None << quiet(t0100, t0400)       << false << true;
    QTest::newRow("level, quiet inside, notifications too")
                                                << Level  << false << true  << None << quiet(t0100, t0400, true) << false << false;
    // Muted as well, yet the silence comes from the quiet hours, since a muted signal still sounds
    // without them.
    QTest::newRow("signal, quiet inside")       << Signal << true  << true  << None << quiet(t0100, t0400)       << false << true;
    QTest::newRow("impact, quiet inside")       << Impact << false << true  << None << quiet(t0100, t0400)       << false << true;
    QTest::newRow("impact, quiet inside, notifications too")
                                                << Impact << false << true  << None << quiet(t0100, t0400, true) << false << false;
    QTest::newRow("level, quiet outside, notifications too")
                                                << Level  << false << true  << None << quiet(t0300, t0500, true) << true  << true;
    // A start later than the end means the hours run past midnight. From 23:00 to 07:00 includes
    // 02:30, while from 22:00 to 02:00 is over by then.
    QTest::newRow("level, quiet over midnight, inside")
                                                << Level  << false << true  << None << quiet(t2300, t0700, true) << false << false;
    QTest::newRow("level, quiet over midnight, outside")
                                                << Level  << false << true  << None << quiet(t2200, t0200, true) << true  << true;
    // The start is inclusive: from 02:30 to 03:00 is already quiet at 02:30.
    QTest::newRow("level, quiet starts now")    << Level  << false << true  << None << quiet(t0230, t0300)       << false << true;
    // From 02:30 to 01:00 also wraps, and its start counts as inside too.
    QTest::newRow("level, quiet over midnight starts now")
                                                << Level  << false << true  << None << quiet(t0230, t0100, true) << false << false;
    // The end is exclusive: from 01:00 to 02:30 is over at 02:30.
    QTest::newRow("level, quiet ended now")     << Level  << false << true  << None << quiet(t0100, t0230)       << true  << true;
    // Equal start and end mean an empty span, not a whole day.
    QTest::newRow("level, quiet ends equal")    << Level  << false << true  << None << quiet(t0230, t0230, true) << true  << true;
    // Built by hand because quiet() always switches the hours on. The span covers 02:30, so only
    // the first field keeps it from silencing.
    QTest::newRow("level, quiet hours off")     << Level  << false << true  << None
                                                << tw::QuietHours{false, t0100, t0400, true}                     << true  << true;
    QTest::newRow("liquidation, nothing set")   << Liquidation << false << true  << None << none           << true  << true;
    QTest::newRow("liquidation, muted")         << Liquidation << true  << true  << None << none           << false << true;
    QTest::newRow("liquidation, notifications off") << Liquidation << false << false << None << none       << true  << false;
    QTest::newRow("liquidation, snoozed")       << Liquidation << false << true  << Active << none         << false << false;
    QTest::newRow("liquidation, quiet inside")  << Liquidation << false << true  << None << quiet(t0100, t0400) << false << true;
    // clang-format on
}

void TestAlertGate::gating() {
    QFETCH(Kind, kind);
    QFETCH(bool, muted);
    QFETCH(bool, notifications);
    QFETCH(Snooze, snooze);
    QFETCH(tw::QuietHours, quietHours);
    QFETCH(bool, sound);
    QFETCH(bool, notification);

    // The files for all three sounding kinds exist, so a row without a sound is silent because of
    // its settings and not for want of a file.
    AnalyticsFixture fx({{u"Level3Bull.wav"_s, u"long.wav"_s, u"liquidation.wav"_s}});
    fx->chkNoAudioAlert->setChecked(muted);
    fx->chkNotifications->setChecked(notifications);
    fx->chkOnlyPumpDump->setChecked(false);
    tw::AlertGate& gate = fx->analytics.gate();
    // Replaced before the snooze and the quiet hours are set, so that they are judged against
    // 02:30 and not the real time.
    gate.setClock([] { return Now; });
    switch (snooze) {
    case Snooze::None:
        break;
    case Snooze::Active:
        gate.setSnoozeUntil(Now.addSecs(60));
        break;
    case Snooze::Expired:
        gate.setSnoozeUntil(Now.addSecs(-1));
        break;
    case Snooze::EndsNow:
        gate.setSnoozeUntil(Now);
        break;
    }
    gate.setQuietHours(quietHours);

    switch (kind) {
    case Kind::Level:
        fx->playLevelAlert(u"Level3Bull.wav"_s, 3, true, u"whale"_s, true);
        // Silenced or not, the alert still counts towards the window.
        QVERIFY(fx->WhaleTrigger);
        // In a fresh harness one level 3 buy leaves the total at 6, in the silenced rows too.
        QCOMPARE(fx->TotalPurchaseBuys, 6u);
        break;
    case Kind::Signal:
        fx->playTradingViewAlert(u"long.wav"_s, true, u"go long"_s);
        break;
    case Kind::Impact:
        fx->ShowImpactNotification(false);
        break;
    case Kind::Liquidation:
        fx->analytics.playLiquidationAlert(u"BitMEX XBTUSD Long liquidated $250,000"_s);
        // Never a whale: the window's totals stay.
        QVERIFY(!fx->WhaleTrigger);
        QCOMPARE(fx->TotalPurchaseSells, 0u);
        break;
    }
    // The counts are exact, so an alert that sounds or shows twice fails as well.
    QCOMPARE(fx.platform.sounds.size(), sound ? 1 : 0);
    QCOMPARE(fx.platform.notifications.size(), notification ? 1u : 0u);
}

// Each row gives the length, the moment it is chosen and the end expected from these two.
void TestAlertGate::snoozeEnds_data() {
    QTest::addColumn<tw::SnoozeLength>("length");
    QTest::addColumn<QDateTime>("chosen");
    QTest::addColumn<QDateTime>("end");
    const QDate day(2027, 3, 10);
    const QDate next = day.addDays(1);
    using enum tw::SnoozeLength;
    QTest::newRow("15 minutes") << QuarterHour << QDateTime(day, QTime(14, 20))
                                << QDateTime(day, QTime(14, 35));
    // The end is a full date and time: 23:50 plus 15 minutes is 00:05 on the next day.
    QTest::newRow("15 minutes past midnight")
        << QuarterHour << QDateTime(day, QTime(23, 50)) << QDateTime(next, QTime(0, 5));
    // Seconds are kept and not rounded to the minute.
    QTest::newRow("1 hour") << Hour << QDateTime(day, QTime(9, 10, 30))
                            << QDateTime(day, QTime(10, 10, 30));
    // Morning means the next 08:00 after the moment chosen: from 22:00 that is tomorrow, from
    // 01:30 it is still the same day.
    QTest::newRow("morning, in the evening")
        << Morning << QDateTime(day, QTime(22, 0)) << QDateTime(next, QTime(8, 0));
    QTest::newRow("morning, after midnight")
        << Morning << QDateTime(day, QTime(1, 30)) << QDateTime(day, QTime(8, 0));
    QTest::newRow("morning, a minute before")
        << Morning << QDateTime(day, QTime(7, 59)) << QDateTime(day, QTime(8, 0));
    // Exactly 08:00 moves on to the next day, as the snooze would otherwise have no length.
    QTest::newRow("morning, at eight")
        << Morning << QDateTime(day, QTime(8, 0)) << QDateTime(next, QTime(8, 0));
}

void TestAlertGate::snoozeEnds() {
    QFETCH(tw::SnoozeLength, length);
    QFETCH(QDateTime, chosen);
    QFETCH(QDateTime, end);
    QCOMPARE(tw::snoozeEnd(length, chosen), end);
}

// Starts a core application without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestAlertGate)
#include "tst_alert_gate.moc"
