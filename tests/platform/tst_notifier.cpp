// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopNotifier.h"
#include "FormFixture.h"
#include "tst_notifier_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The name the fake service takes on the private bus and gives back at the end of a test, so that
// a later test can run without any service.
const QString Service = u"org.freedesktop.Notifications"_s;

// One call of the fallback, with its arguments as they were passed.
struct Fallen {
    QString title;
    QString text;
    int secs = 0;
};

// A stand-in notification service on the private bus that records each call.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        int expireMs = 0;
    };
    std::vector<Call> calls;
    // Incremented before use, so the first notification of a fresh fake gets id 41, the number the
    // tests expect.
    uint nextId = 40;

public slots:
    // Parameter types and order make up the exported D-Bus signature, susssasa{sv}i, so they
    // cannot be changed freely. The hints are accepted but not recorded. A call that replaces a
    // notification gets the same id back, any other call a new one.
    uint Notify(const QString& appName, uint replacesId, const QString& icon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap&, int expireMs) {
        calls.push_back({appName, replacesId, icon, summary, body, actions, expireMs});
        return replacesId != 0 ? replacesId : ++nextId;
    }
};

} // namespace

// The tests share one private bus and the connection name "tw-notifier-client"; connecting again
// under a name in use returns the open connection. What differs from test to test is whether
// somebody owns the service name, so a test that registers a fake has to give the name back.
class TestNotifier : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void serviceGetsEveryFieldAndReplacesThePrevious();
    void quickSuccessionSendsTheNewestOnceTheIdIsKnown();
    void noServiceFallsBack();
    void noBusFallsBackAtOnce();
    void neitherServiceNorFallbackShowsNothing();
    void fallbackIsTheMainWindowsTrayIcon();

private:
    tw::test::PrivateBus bus_;
};

void TestNotifier::initTestCase() {
    QVERIFY(bus_.start());
}

// The connections are dropped before the daemon they lead to is stopped.
void TestNotifier::cleanupTestCase() {
    QDBusConnection::disconnectFromBus(u"tw-notifier-client"_s);
    QDBusConnection::disconnectFromBus(u"tw-notifier-service"_s);
    bus_.stop();
}

void TestNotifier::serviceGetsEveryFieldAndReplacesThePrevious() {
    QDBusConnection serviceBus =
        QDBusConnection::connectToBus(bus_.address(), u"tw-notifier-service"_s);
    QVERIFY(serviceBus.isConnected());
    FakeNotifications fake;
    // The object is registered before the name, so whoever sees the service can already call it.
    QVERIFY(serviceBus.registerObject(u"/org/freedesktop/Notifications"_s, &fake,
                                      QDBusConnection::ExportAllSlots));
    QVERIFY(serviceBus.registerService(Service));

    const QDBusConnection client =
        QDBusConnection::connectToBus(bus_.address(), u"tw-notifier-client"_s);
    tw::DesktopNotifier notifier(client);
    std::vector<Fallen> fallen;
    notifier.setFallback([&](const QString& t, const QString& x, int s) {
        fallen.push_back({t, x, s});
    });

    notifier.show(u"TIDEWATCH !"_s, u"14:03:12 - Buy 250000 "_s, 10);
    QTRY_COMPARE_WITH_TIMEOUT(fake.calls.size(), 1u, 10000);
    // The recorded call only shows that the request arrived. The id comes with the reply, so
    // currentId() is read after busy() has cleared.
    QTRY_VERIFY_WITH_TIMEOUT(!notifier.busy(), 10000);
    QCOMPARE(notifier.currentId(), 41u);
    const auto& first = fake.calls.front();
    QCOMPARE(first.appName, u"Tidewatch"_s);
    QCOMPARE(first.replacesId, 0u);
    QCOMPARE(first.icon, u"dialog-information"_s);
    QCOMPARE(first.summary, u"TIDEWATCH !"_s);
    QCOMPARE(first.body, u"14:03:12 - Buy 250000 "_s);
    QVERIFY(first.actions.isEmpty());
    // show() takes seconds, the service milliseconds: 10 becomes 10000.
    QCOMPARE(first.expireMs, 10000);

    notifier.show(u"!! Bearish Warning !!"_s, u"Current impact: Mild"_s, 3);
    QTRY_COMPARE_WITH_TIMEOUT(fake.calls.size(), 2u, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!notifier.busy(), 10000);
    // The id from the first reply is handed back as the one to replace. The fake returns it
    // unchanged, so currentId() stays 41.
    QCOMPARE(fake.calls.back().replacesId, 41u);
    QCOMPARE(fake.calls.back().expireMs, 3000);
    QCOMPARE(notifier.currentId(), 41u);

    // Line breaks reach the service as a plain LF.
    notifier.show(u"!! Bullish Signal !!"_s, u"Possible big move incoming\r\nImpact: Mild"_s, 10);
    QTRY_COMPARE_WITH_TIMEOUT(fake.calls.size(), 3u, 10000);
    QCOMPARE(fake.calls.back().body, u"Possible big move incoming\nImpact: Mild"_s);
    QVERIFY(fallen.empty());

    // The connection outlives this test. Without this, noServiceFallsBack() would still find an
    // owner for the name.
    serviceBus.unregisterService(Service);
    serviceBus.unregisterObject(u"/org/freedesktop/Notifications"_s);
}

void TestNotifier::quickSuccessionSendsTheNewestOnceTheIdIsKnown() {
    QDBusConnection serviceBus =
        QDBusConnection::connectToBus(bus_.address(), u"tw-notifier-service"_s);
    FakeNotifications fake;
    QVERIFY(serviceBus.registerObject(u"/org/freedesktop/Notifications"_s, &fake,
                                      QDBusConnection::ExportAllSlots));
    QVERIFY(serviceBus.registerService(Service));

    tw::DesktopNotifier notifier(
        QDBusConnection::connectToBus(bus_.address(), u"tw-notifier-client"_s));
    // No events run between these calls, so the reply to "a" cannot have been handled yet. "b" is
    // held, "c" takes its place, and once id 41 is known "c" goes out as its replacement.
    notifier.show(u"a"_s, u"1"_s, 10);
    notifier.show(u"b"_s, u"2"_s, 10);
    notifier.show(u"c"_s, u"3"_s, 10);
    QTRY_COMPARE_WITH_TIMEOUT(fake.calls.size(), 2u, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!notifier.busy(), 10000);
    // The one in between would have been replaced at once; the newest replaces the first.
    QCOMPARE(fake.calls[0].summary, u"a"_s);
    QCOMPARE(fake.calls[1].summary, u"c"_s);
    QCOMPARE(fake.calls[1].replacesId, 41u);
    // Counted again after busy() has cleared, as a late call for "b" would only show up by then.
    QCOMPARE(fake.calls.size(), 2u);

    serviceBus.unregisterService(Service);
    serviceBus.unregisterObject(u"/org/freedesktop/Notifications"_s);
}

void TestNotifier::noServiceFallsBack() {
    tw::DesktopNotifier notifier(
        QDBusConnection::connectToBus(bus_.address(), u"tw-notifier-client"_s));
    std::vector<Fallen> fallen;
    notifier.setFallback([&](const QString& t, const QString& x, int s) {
        fallen.push_back({t, x, s});
    });
    // The fallback shows the text itself, so it keeps its CR LF.
    notifier.show(u"!! Bullish Signal !!"_s, u"Possible big move incoming\r\nImpact: Low"_s, 10);
    // The bus is up and only the service is missing, so the refusal comes back as a reply and has
    // to be waited for.
    QTRY_COMPARE_WITH_TIMEOUT(fallen.size(), 1u, 10000);
    QCOMPARE(fallen.front().title, u"!! Bullish Signal !!"_s);
    QCOMPARE(fallen.front().text, u"Possible big move incoming\r\nImpact: Low"_s);
    QCOMPARE(fallen.front().secs, 10);
    QCOMPARE(notifier.currentId(), 0u);
}

void TestNotifier::noBusFallsBackAtOnce() {
    // There is no socket at this path, so the connection is already known to be down when show()
    // is called.
    tw::DesktopNotifier notifier(
        QDBusConnection::connectToBus(u"unix:path=/nonexistent/tw-bus"_s, u"tw-no-bus"_s));
    std::vector<Fallen> fallen;
    notifier.setFallback([&](const QString& t, const QString& x, int s) {
        fallen.push_back({t, x, s});
    });
    notifier.show(u"TIDEWATCH !"_s, u"text"_s, 10);
    // Compared without running the event loop: the fallback must have been called from within
    // show().
    QCOMPARE(fallen.size(), 1u);
    QCOMPARE(fallen.front().text, u"text"_s);
    QVERIFY(!notifier.busy());
    QDBusConnection::disconnectFromBus(u"tw-no-bus"_s);
}

void TestNotifier::neitherServiceNorFallbackShowsNothing() {
    {
        tw::DesktopNotifier notifier(
            QDBusConnection::connectToBus(bus_.address(), u"tw-notifier-client"_s));
        // Both are shown without a fallback, the second while the first is still unanswered. After
        // the failure busy() must clear, or the notifier would hold back later notifications.
        notifier.show(u"t"_s, u"x"_s, 10);
        notifier.show(u"t2"_s, u"x2"_s, 10);
        QTRY_VERIFY_WITH_TIMEOUT(!notifier.busy(), 10000);
    }
    tw::DesktopNotifier offline(
        QDBusConnection::connectToBus(u"unix:path=/nonexistent/tw-bus"_s, u"tw-no-bus"_s));
    offline.show(u"t"_s, u"x"_s, 10);
    QVERIFY(!offline.busy());
    QDBusConnection::disconnectFromBus(u"tw-no-bus"_s);
}

void TestNotifier::fallbackIsTheMainWindowsTrayIcon() {
    tw::test::FormFixture fx;
    // Building the fixture must already have handed a fallback to the platform; calling an empty
    // std::function below would throw.
    QVERIFY(fx.platform.notificationFallback);
    tw::DesktopNotifier notifier(
        QDBusConnection::connectToBus(u"unix:path=/nonexistent/tw-bus"_s, u"tw-no-bus"_s));
    int calls = 0;
    // Counts the call and passes it on to the callback that came from the form, so the real one
    // runs too.
    notifier.setFallback([&](const QString& t, const QString& x, int s) {
        ++calls;
        fx.platform.notificationFallback(t, x, s);
    });
    // Without a tray (offscreen) the tray icon shows nothing, and nothing fails.
    fx.control<tw::TCheckBox>("chkNotifications")->setChecked(true);
    fx->TotalPurchaseSells = 5000000;
    // The fixture's platform only records the notification. It is then given by hand to a notifier
    // without a bus, which makes the fallback run inside show().
    fx->ShowImpactNotification(false);
    QCOMPARE(fx.platform.notifications.size(), 1u);
    const auto& n = fx.platform.notifications.front();
    notifier.show(n.title, n.text, n.timeoutSecs);
    QCOMPARE(calls, 1);
    QDBusConnection::disconnectFromBus(u"tw-no-bus"_s);
}

QTEST_MAIN(TestNotifier)
#include "tst_notifier.moc"
