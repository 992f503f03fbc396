// SPDX-License-Identifier: GPL-3.0-or-later
// The dock progress as a dock sees it: Update signals observed on the session
// bus from a connection of their own.

#include "LauncherEntryProgress.h"
#include "LinuxPlatform.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QTest>
#include <optional>

using tw::LauncherEntryProgress;

namespace {

// An interface of the test's own, so that pings go to onPing() and are not counted among the
// updates.
const QString TestInterface = QStringLiteral("org.tidewatch.Test");

// One received signal, reduced to what the tests compare. The object path comes from the message
// header, the other two from its arguments.
struct Update {
    QString path;
    QString appUri;
    QVariantMap properties;
};

} // namespace

// Records Update signals, and the ping that marks the end of a test's sends.
class Observer : public QObject {
    Q_OBJECT
public:
    QList<Update> updates;
    int pings = 0;

public slots:
    void onUpdate(const QDBusMessage& message) {
        const QList<QVariant> args = message.arguments();
        Update u;
        u.path = message.path();
        // A signal with another number of arguments is still appended, with empty fields: it
        // counts in updates.size() and fails the comparisons instead of going unnoticed.
        if (args.size() == 2) {
            u.appUri = args.at(0).toString();
            // A map inside a D-Bus message arrives as a QDBusArgument still to be unpacked, which
            // qdbus_cast does; a plain toMap() would not be enough.
            u.properties = qdbus_cast<QVariantMap>(args.at(1));
        }
        updates.append(u);
    }
    void onPing(const QDBusMessage&) { ++pings; }
};

// The observer is connected once in initTestCase() and emptied by init() before each test. The
// tests then set values, let the event loop run until the signals have come back over the bus, and
// compare both the layer's own sentCount() and what was received.
class TestLauncherEntry : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void firstValueGoesOutAtOnce_data();
    void firstValueGoesOutAtOnce();
    void burstSendsFirstAndLast();
    void steadyStreamEndsOnTheLatestValue();
    void unchangedValueSendsNothing();
    void errorStateIsKeptNotSent();
    void desktopPlatformSendsThroughIt();

private:
    // Waits until the layer is quiet, then until a ping sent after everything
    // has come round: by then every Update it sent has arrived.
    void drain(const LauncherEntryProgress& progress);
    QList<double> progressValues() const;

    // Optional because a QDBusConnection cannot be made without a name, and because initTestCase()
    // may skip before there is one; cleanupTestCase() then has nothing to disconnect.
    std::optional<QDBusConnection> observerBus_;
    Observer observer_;
};

void TestLauncherEntry::initTestCase() {
    // A skip here skips all the tests of the class.
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no D-Bus session bus (DBUS_SESSION_BUS_ADDRESS)");
    observerBus_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                 QStringLiteral("tw-launcher-observer"));
    QVERIFY(observerBus_->isConnected());
    // Empty service and path match any sender and any object, so a signal from a wrong path is
    // received too and fails the path comparison.
    QVERIFY(observerBus_->connect(QString(), QString(), LauncherEntryProgress::Interface,
                                  QStringLiteral("Update"), &observer_,
                                  SLOT(onUpdate(QDBusMessage))));
    QVERIFY(observerBus_->connect(QString(), QString(), TestInterface, QStringLiteral("Ping"),
                                  &observer_, SLOT(onPing(QDBusMessage))));
}

void TestLauncherEntry::init() {
    observer_.updates.clear();
    observer_.pings = 0;
}

void TestLauncherEntry::cleanupTestCase() {
    if (observerBus_)
        QDBusConnection::disconnectFromBus(QStringLiteral("tw-launcher-observer"));
}

void TestLauncherEntry::drain(const LauncherEntryProgress& progress) {
    // This wait has to come first: a value held back goes out only when the interval ends, and a
    // ping sent earlier would overtake it.
    QTRY_VERIFY_WITH_TIMEOUT(!progress.throttling(), 5000);
    const int pings = observer_.pings;
    // D-Bus delivers the messages of one connection in the order they were sent, which is what
    // lets a ping mark the end of the sends before it.
    QDBusConnection::sessionBus().send(QDBusMessage::createSignal(
        QStringLiteral("/tidewatch/test"), TestInterface, QStringLiteral("Ping")));
    QTRY_COMPARE_WITH_TIMEOUT(observer_.pings, pings + 1, 5000);
}

// One entry per signal in order of arrival. A missing property reads as 0.0, so it shows up as a
// wrong value and not as a shorter list.
QList<double> TestLauncherEntry::progressValues() const {
    QList<double> values;
    for (const Update& u : observer_.updates)
        values << u.properties.value(QStringLiteral("progress")).toDouble();
    return values;
}

// The share is value / maximum, held at 1.0: 250 of 1000 gives 0.25, 1500 of 1000 gives 1.0 and
// not 1.5. A maximum of 0 is expected to give 0.0, hidden. The rows expect a visible bar only for
// a value above 0 with a maximum above 0.
void TestLauncherEntry::firstValueGoesOutAtOnce_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<double>("share");
    QTest::addColumn<bool>("visible");
    QTest::newRow("quarter") << qint64(250) << qint64(1000) << 0.25 << true;
    QTest::newRow("counter 51") << qint64(51) << qint64(1000) << 0.051 << true;
    QTest::newRow("full") << qint64(1000) << qint64(1000) << 1.0 << true;
    QTest::newRow("box unticked: 0") << qint64(0) << qint64(1000) << 0.0 << false;
    QTest::newRow("beyond the maximum") << qint64(1500) << qint64(1000) << 1.0 << true;
    QTest::newRow("no maximum") << qint64(5) << qint64(0) << 0.0 << false;
}

void TestLauncherEntry::firstValueGoesOutAtOnce() {
    QFETCH(qint64, value);
    QFETCH(qint64, maximum);
    QFETCH(double, share);
    QFETCH(bool, visible);
    LauncherEntryProgress progress;
    progress.setProgress(value, maximum);
    // Checked before any event is processed, so the send must have happened inside setProgress()
    // and not in a later callback.
    QCOMPARE(progress.sentCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(observer_.updates.size(), 1, 5000);
    const Update& u = observer_.updates.at(0);
    QCOMPARE(u.appUri, QStringLiteral("application://tidewatch.desktop"));
    QCOMPARE(u.path, LauncherEntryProgress::ObjectPath);
    QCOMPARE(u.properties.value(QStringLiteral("progress")).metaType(),
             QMetaType::fromType<double>());
    QCOMPARE(u.properties.value(QStringLiteral("progress")).toDouble(), share);
    QCOMPARE(u.properties.value(QStringLiteral("progress-visible")).metaType(),
             QMetaType::fromType<bool>());
    QCOMPARE(u.properties.value(QStringLiteral("progress-visible")).toBool(), visible);
    // Once the interval is over there must still be just the one signal: with no newer value there
    // is nothing to follow up.
    drain(progress);
    QCOMPARE(observer_.updates.size(), 1);
}

// A hundred trade messages handled in one go: the first value goes out, the
// rest wait, and only the latest follows when the interval ends.
void TestLauncherEntry::burstSendsFirstAndLast() {
    LauncherEntryProgress progress;
    // No events are processed between these calls, so the values pile up as in a burst. After each
    // one the count must still be 1 and the interval still open.
    for (int value = 1; value <= 100; ++value) {
        progress.setProgress(value, 1000);
        QCOMPARE(progress.sentCount(), 1);
        QVERIFY(progress.throttling());
    }
    drain(progress);
    QCOMPARE(progress.sentCount(), 2);
    // 1 / 1000 and 100 / 1000; the values 2 to 99 were overwritten while waiting.
    QCOMPARE(progressValues(), (QList<double>{0.001, 0.1}));
}

// Values arriving while the event loop runs: whatever the pace, no signal
// repeats its predecessor, none goes out while the layer is throttling, and
// the last one carries the latest value.
void TestLauncherEntry::steadyStreamEndsOnTheLatestValue() {
    LauncherEntryProgress progress;
    QElapsedTimer running;
    running.start();
    for (int value = 500; value < 560; ++value) {
        // Both are read before the call, since setProgress() can change them.
        const int sent = progress.sentCount();
        const bool throttled = progress.throttling();
        progress.setProgress(value, 1000);
        // Only the throttled case is certain. Outside an interval the value may go out at once, so
        // nothing is claimed there.
        if (throttled)
            QCOMPARE(progress.sentCount(), sent);
        // Handles pending events for about 5 ms at most, which gives a held-back value the chance
        // to go out between two calls.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // At most one signal per interval begun, however fast the values came.
    QVERIFY(progress.sentCount() <=
            running.elapsed() / LauncherEntryProgress::MinInterval.count() + 1);
    drain(progress);
    const QList<double> values = progressValues();
    // As many arrived as the layer counts as sent, so the checks below see the complete series.
    QCOMPARE(values.size(), progress.sentCount());
    QVERIFY(!values.isEmpty());
    QCOMPARE(values.first(), 0.5);
    QCOMPARE(values.last(), 0.559);
    // The input rises by one each time, so a strictly rising output rules out both repeats and
    // values out of order. Which values in between appear depends on timing and is left open.
    for (qsizetype i = 1; i < values.size(); ++i)
        QVERIFY(values.at(i) > values.at(i - 1));
}

void TestLauncherEntry::unchangedValueSendsNothing() {
    LauncherEntryProgress progress;
    progress.setProgress(300, 1000);
    drain(progress);
    // The interval has ended by now, so throttling cannot be what holds this value back; it must
    // be recognised as equal to the one sent.
    progress.setProgress(300, 1000);
    QCOMPARE(progress.sentCount(), 1);
    // A value that is not sent must not begin an interval either.
    QVERIFY(!progress.throttling());

    // A value that comes back to the one sent before the interval ends.
    progress.setProgress(301, 1000);
    // 301 has just gone out and opened an interval, so 400 waits and the second 301 takes its
    // place. When the interval ends the waiting value equals the last one sent, and the count
    // stays at 2.
    progress.setProgress(400, 1000);
    progress.setProgress(301, 1000);
    drain(progress);
    QCOMPARE(progress.sentCount(), 2);
    QCOMPARE(progressValues(), (QList<double>{0.3, 0.301}));
}

void TestLauncherEntry::errorStateIsKeptNotSent() {
    LauncherEntryProgress progress;
    QCOMPARE(progress.state(), tw::TaskbarProgressState::Normal);
    progress.setState(tw::TaskbarProgressState::Error);
    QCOMPARE(progress.state(), tw::TaskbarProgressState::Error);
    // With nothing sent, this passes the throttling wait and comes down to the ping, which shows
    // that no late signal was on its way.
    drain(progress);
    QCOMPARE(progress.sentCount(), 0);
    QVERIFY(observer_.updates.isEmpty());
    progress.setState(tw::TaskbarProgressState::Normal);
    QCOMPARE(progress.state(), tw::TaskbarProgressState::Normal);
}

// The desktop platform's taskbar calls end up as Update signals.
void TestLauncherEntry::desktopPlatformSendsThroughIt() {
    tw::LinuxPlatform platform;
    platform.setTaskbarProgress(510, 1000);
    QTRY_COMPARE_WITH_TIMEOUT(observer_.updates.size(), 1, 5000);
    QCOMPARE(observer_.updates.at(0).appUri, LauncherEntryProgress::AppUri);
    QCOMPARE(progressValues(), QList<double>{0.51});
    platform.setTaskbarProgressState(tw::TaskbarProgressState::Error);
    // The platform's progress object is not at hand here, so the ping part of drain() is repeated
    // without its wait. An Update caused by the error state would have to arrive before the ping
    // does.
    const int pings = observer_.pings;
    QDBusConnection::sessionBus().send(QDBusMessage::createSignal(
        QStringLiteral("/tidewatch/test"), TestInterface, QStringLiteral("Ping")));
    QTRY_COMPARE_WITH_TIMEOUT(observer_.pings, pings + 1, 5000);
    QCOMPARE(observer_.updates.size(), 1);
}

QTEST_MAIN(TestLauncherEntry)
#include "tst_launcher_entry.moc"
