// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopNotifier.h"
#include "FormFixture.h"
#include "NullPlatform.h"
#include "tst_notifier_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The platform layer with its real notifier; everything else does nothing.
class NotifierPlatform final : public tw::NullPlatform {
public:
    // The connection is passed in, so the test decides which bus the notifier talks to.
    explicit NotifierPlatform(const QDBusConnection& bus) : notifier(bus) {}
    // Public so that the test can wait on busy() and read currentId().
    tw::DesktopNotifier notifier;

    // The form calls this through the platform interface, so its alerts take the whole way from
    // form to notifier to daemon.
    void showNotification(const QString& title, const QString& text, int secs) override {
        notifier.show(title, text, secs);
    }
    void
    setNotificationFallback(std::function<void(const QString&, const QString&, int)> f) override {
        notifier.setFallback(std::move(f));
    }
};

// One item of the daemon's history. The timeout is in microseconds there, so 10 seconds read as
// 10,000,000.
struct Entry {
    int id = 0;
    QString appName;
    QString summary;
    QString body;
    qint64 timeoutUs = 0;
};

} // namespace

class TestNotifierDunst : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void levelAlertAndImpactNotificationReachTheDaemon();

private:
    QByteArray dunstctl(const QStringList& args);
    std::vector<Entry> history();

    tw::test::PrivateBus bus_;
    QTemporaryDir dir_;
    QProcess dunst_;
};

// Runs the control tool against the private bus by giving only the child process that address; the
// test's own environment stays as it is. Returns nothing when the tool does not start or does not
// finish in time, so a comparison under QTRY simply tries again.
QByteArray TestNotifierDunst::dunstctl(const QStringList& args) {
    QProcess ctl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus_.address());
    ctl.setProcessEnvironment(env);
    ctl.start(u"dunstctl"_s, args);
    if (!ctl.waitForFinished(10000)) {
        ctl.kill();
        ctl.waitForFinished(5000);
        return {};
    }
    return ctl.readAllStandardOutput();
}

// The entries are in the first element of the outer "data" array. Empty or broken output gives an
// empty list, because Qt's JSON classes return undefined values for whatever is missing.
std::vector<Entry> TestNotifierDunst::history() {
    const QJsonObject doc = QJsonDocument::fromJson(dunstctl({u"history"_s})).object();
    std::vector<Entry> entries;
    for (const QJsonValue& v : doc.value(u"data"_s).toArray().at(0).toArray()) {
        const QJsonObject o = v.toObject();
        // Each field is an object of its own with the value under "data", so it takes two lookups.
        const auto field = [&](const QString& name) {
            return o.value(name).toObject().value(u"data"_s);
        };
        entries.push_back({field(u"id"_s).toInt(), field(u"appname"_s).toString(),
                           field(u"summary"_s).toString(), field(u"body"_s).toString(),
                           field(u"timeout"_s).toInteger()});
    }
    return entries; // newest first
}

void TestNotifierDunst::initTestCase() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X display for the notification daemon");
    // The bus comes first, as the daemon needs its address in the environment when it starts.
    QVERIFY(bus_.start());
    QVERIFY(dir_.isValid());
    // An empty configuration: the daemon's own defaults.
    QFile conf(dir_.filePath(u"dunstrc"_s));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus_.address());
    // Together with -conf this keeps the user's own configuration out of the test.
    env.insert(u"XDG_CONFIG_HOME"_s, dir_.path());
    dunst_.setProcessEnvironment(env);
    tw::test::endWithParent(dunst_);
    // The daemon's error output goes straight to the test's own, where it helps to explain a
    // failed start.
    dunst_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    dunst_.start(u"dunst"_s, {u"-conf"_s, conf.fileName()});
    QVERIFY(dunst_.waitForStarted(5000));

    // The test connects under the same name later and so gets this open connection back.
    const QDBusConnection bus = QDBusConnection::connectToBus(bus_.address(), u"tw-dunst-client"_s);
    QVERIFY(bus.isConnected());
    // A started process is not yet a registered service. A notification sent before the name is
    // taken could end in the fallback, which the test counts as a failure.
    QTRY_VERIFY_WITH_TIMEOUT(
        bus.interface()->isServiceRegistered(u"org.freedesktop.Notifications"_s).value(), 15000);
}

void TestNotifierDunst::cleanupTestCase() {
    // Also reached when initTestCase() skipped and the daemon was never started.
    if (dunst_.state() != QProcess::NotRunning) {
        dunst_.terminate();
        if (!dunst_.waitForFinished(5000)) {
            dunst_.kill();
            dunst_.waitForFinished(5000);
        }
    }
    QDBusConnection::disconnectFromBus(u"tw-dunst-client"_s);
    // Last, so the bus is still there while the daemon shuts down.
    bus_.stop();
}

void TestNotifierDunst::levelAlertAndImpactNotificationReachTheDaemon() {
    NotifierPlatform platform(QDBusConnection::connectToBus(bus_.address(), u"tw-dunst-client"_s));
    int fallbacks = 0;
    QTemporaryDir work;
    const QString oldCwd = QDir::currentPath();
    // Relative paths used by the form now lead into a temporary directory; the old one is put back
    // at the end.
    QDir::setCurrent(work.path());
    // Set before the form is built, so that text formatted with the default locale does not depend
    // on the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    tw::AppConfig config;
    config.settingsPath = work.filePath(u"whales.ini"_s).toStdString();
    config.stream.host = u"127.0.0.1"_s;
    config.stream.port = tw::test::closedLoopbackPort();
    // The form works with the platform it is given here, so the platform has to outlive it. The
    // form is built first and the counting fallback set afterwards, so that the counting one is in
    // force.
    auto form = std::make_unique<TfrmMain>(platform, nullptr, config);
    // Count the fallbacks instead of showing them: the daemon must answer.
    platform.setNotificationFallback([&](const QString&, const QString&, int) { ++fallbacks; });
    tw::test::control<tw::TCheckBox>(*form, "chkNotifications")->setChecked(true);
    tw::test::control<tw::TCheckBox>(*form, "chkOnlyPumpDump")->setChecked(false);

    // A level-2 whale raises "TIDEWATCH !".
    form->WhaleStep(500000, u"Buy"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!platform.notifier.busy() && platform.notifier.currentId() != 0,
                             10000);
    // Kept to show that the next notification takes over this id instead of adding a second one.
    const quint32 firstId = platform.notifier.currentId();
    QTRY_COMPARE_WITH_TIMEOUT(dunstctl({u"count"_s, u"displayed"_s}).trimmed(), "1"_ba, 10000);

    // The impact notification replaces it in place.
    form->ShowImpactNotification(true);
    QTRY_VERIFY_WITH_TIMEOUT(!platform.notifier.busy(), 10000);
    // Same id and still one notification on display: replaced, not stacked.
    QCOMPARE(platform.notifier.currentId(), firstId);
    QCOMPARE(dunstctl({u"count"_s, u"displayed"_s}).trimmed(), "1"_ba);
    // The history holds notifications that are no longer displayed, so they are closed before
    // being read back.
    dunstctl({u"close-all"_s});
    QTRY_COMPARE_WITH_TIMEOUT(history().size(), 1u, 10000);
    // Two were shown but there is one entry, since the second took the first one's place.
    Entry impact = history().front();
    QCOMPARE(impact.id, static_cast<int>(firstId));
    QCOMPARE(impact.appName, u"Tidewatch"_s);
    QCOMPARE(impact.summary, u"!! Bullish Signal !!"_s);
    // The daemon gets a plain LF; some would show a CR as it is.
    QCOMPARE(impact.body, u"Possible big move incoming\nImpact: Mild"_s);
    QCOMPARE(impact.timeoutUs, 10'000'000);

    // The level alert itself, read back on its own.
    const QString before2 = tw::TimeToStr(QTime::currentTime());
    // The body carries the time to the second, and the clock may tick during the call. So the time
    // is read before and after, and either is accepted, such as 14:03:12 or 14:03:13.
    form->WhaleStep(500000, u"Buy"_s); // running total past 1000000: level 3
    const QString after2 = tw::TimeToStr(QTime::currentTime());
    QTRY_VERIFY_WITH_TIMEOUT(!platform.notifier.busy(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(dunstctl({u"count"_s, u"displayed"_s}).trimmed(), "1"_ba, 10000);
    dunstctl({u"close-all"_s});
    // The closed impact notification is still in the history, which makes two; the newest is in
    // front.
    QTRY_COMPARE_WITH_TIMEOUT(history().size(), 2u, 10000);
    const Entry level = history().front();
    QCOMPARE(level.appName, u"Tidewatch"_s);
    QCOMPARE(level.summary, u"TIDEWATCH !"_s);
    const QStringList expected{before2 + u" - Buy 500000 "_s, after2 + u" - Buy 500000 "_s};
    QVERIFY2(expected.contains(level.body), qPrintable(level.body));
    QCOMPARE(level.timeoutUs, 10'000'000);
    // The fallback never ran, so the daemon accepted each notification.
    QCOMPARE(fallbacks, 0);

    // Destroyed while the platform it uses still exists and the temporary directory is still the
    // current one.
    form.reset();
    QDir::setCurrent(oldCwd);
}

QTEST_MAIN(TestNotifierDunst)
#include "tst_notifier_dunst.moc"
