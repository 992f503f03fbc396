// Secrets through a real Secret Service (gnome-keyring on a session bus of
// the test's own, in a throw-away home) and through the owner-only file
// used when none runs.

#include "SecretStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tw::forwarding;

namespace {

std::optional<QString> readNow(SecretStore& store, const QString& key) {
    std::optional<std::optional<QString>> result;
    store.read(key, [&](std::optional<QString> secret) { result = secret; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
        return QStringLiteral("<no answer>");
    return *result;
}

QString writeNow(SecretStore& store, const QString& key, const QString& secret) {
    std::optional<QString> result;
    store.write(key, secret, [&](const QString& error) { result = error; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
        return QStringLiteral("<no answer>");
    return *result;
}

} // namespace

class TestSecretStore : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    QProcess bus_;
    QProcess keyring_;
    bool keyringUp_ = false;

private slots:
    // Before anything touches D-Bus: this process's session bus is its own.
    void initTestCase() {
        QVERIFY(home_.isValid());
        if (QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty() ||
            QStandardPaths::findExecutable("dbus-daemon").isEmpty())
            return;
        bus_.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
        QVERIFY(bus_.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return bus_.canReadLine(); }, 10000));
        const QByteArray address = bus_.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromLatin1(address));
        env.insert("HOME", home_.path());
        env.insert("XDG_DATA_HOME", home_.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", home_.filePath("run"));
        QDir().mkpath(home_.filePath("run"));
        QFile::setPermissions(home_.filePath("run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        keyring_.setProcessEnvironment(env);
        keyring_.start("gnome-keyring-daemon",
                       {"--foreground", "--components=secrets", "--unlock"});
        QVERIFY(keyring_.waitForStarted());
        keyring_.write("\n"); // an empty password for the new login keyring
        keyring_.closeWriteChannel();
        keyringUp_ = QTest::qWaitFor(
            [] {
                return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                    "org.freedesktop.secrets");
            },
            10000);
    }
    void cleanupTestCase() {
        for (QProcess* p : {&keyring_, &bus_})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
                p->waitForFinished();
            }
    }

    void secretServiceWhenItRuns() {
        if (!keyringUp_)
            QSKIP("no gnome-keyring-daemon on this machine");
        const auto fallback = std::filesystem::path(home_.filePath("secrets.json").toStdString());
        const std::unique_ptr<SecretStore> store = openSecretStore(fallback);
        QCOMPARE(store->where(), QStringLiteral("Secret Service"));
        QCOMPARE(writeNow(*store, "forward.1", "123:tokenTOKENtoken"), QString());
        QCOMPARE(readNow(*store, "forward.1"), std::optional<QString>("123:tokenTOKENtoken"));
        QCOMPARE(readNow(*store, "forward.2"), std::nullopt);
        store->remove("forward.1");
        QTRY_COMPARE(readNow(*store, "forward.1"), std::nullopt);
        QVERIFY(!QFile::exists(home_.filePath("secrets.json")));
    }

    void ownerOnlyFileOtherwise() {
        QTemporaryDir dir;
        const auto path = std::filesystem::path(dir.filePath("sub/secrets.json").toStdString());
        FileSecretStore store(path);
        QCOMPARE(readNow(store, "forward.1"), std::nullopt);
        QCOMPARE(writeNow(store, "forward.1", "https://discord.com/api/webhooks/1/x"), QString());
        QCOMPARE(writeNow(store, "forward.2", "tk_abc"), QString());
        QCOMPARE(std::filesystem::status(path).permissions(),
                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        QCOMPARE(readNow(store, "forward.1"),
                 std::optional<QString>("https://discord.com/api/webhooks/1/x"));
        store.remove("forward.1");
        QCOMPARE(readNow(store, "forward.1"), std::nullopt);
        QCOMPARE(readNow(store, "forward.2"), std::optional<QString>("tk_abc"));
        QCOMPARE(std::filesystem::status(path).permissions(),
                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
};

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secret_store.moc"
