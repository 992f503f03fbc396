// SPDX-License-Identifier: GPL-3.0-or-later
// Secrets through a real Secret Service (gnome-keyring on a session bus of
// the test's own, in a throw-away home) and through the owner-only file
// used when none runs.

#include "Forwarder.h"
#include "SecretServiceSession.h"
#include "SecretStore.h"
#include "ServiceStandIn.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tw;
using namespace tw::forwarding;

namespace {

// Turns the callback answer into a return value. qWaitFor runs the event loop until the callback
// has set the result, so it works whether the store answers inside read() or later. After 10
// seconds without an answer the caller gets a problem text, which no test can mistake for a
// missing secret.
SecretRead readFully(SecretStore& store, const QString& key) {
    std::optional<SecretRead> result;
    store.read(key, [&](const SecretRead& read) { result = read; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
        return {std::nullopt, QStringLiteral("<no answer>"), false};
    return *result;
}

// Folds the three outcomes into one comparable value: the secret, nullopt when the read went well
// but found none, or a "<problem: ...>" text. A failed read therefore never compares equal to
// nullopt.
std::optional<QString> readNow(SecretStore& store, const QString& key) {
    const SecretRead read = readFully(store, key);
    return read.ok() ? read.secret : QStringLiteral("<problem: %1>").arg(read.problem);
}

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The mode is set after closing, so it does not depend on the umask. QVERIFY returns from this
// helper only: a failure is recorded, but the calling test carries on.
void writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions mode) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    QVERIFY(f.setPermissions(mode));
}

constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// An empty string means the write succeeded, anything else is the error text. The optional is
// needed to tell "not answered yet" from "answered with no error".
QString writeNow(SecretStore& store, const QString& key, const QString& secret) {
    std::optional<QString> result;
    store.write(key, secret, [&](const QString& error) { result = error; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
        return QStringLiteral("<no answer>");
    return *result;
}

} // namespace

// The tests share one keyring session and Qt Test runs them in declaration order. Each keyring
// test therefore uses a key of its own and removes it at the end, and a test that locks the
// keyring unlocks it again, because the next one starts by writing.
class TestSecretStore : public QObject {
    Q_OBJECT

    tw::test::SecretServiceSession session_;
    // While this is false the keyring tests are skipped, not failed; the file tests run either
    // way.
    bool keyringUp_ = false;

private slots:
    // Before anything touches D-Bus: this process's session bus is its own.
    void initTestCase() { keyringUp_ = session_.start(); }

    void secretServiceWhenItRuns() {
        if (!keyringUp_)
            QSKIP("no gnome-keyring-daemon on this machine");
        // Only a path handed over for the fallback: the check at the end of this test proves that
        // no file appears there while the Secret Service is in use.
        const auto fallback =
            std::filesystem::path(session_.filePath("secrets.json").toStdString());
        const std::unique_ptr<SecretStore> store = openSecretStore(fallback);
        QCOMPARE(store->where(), QStringLiteral("Secret Service"));
        QCOMPARE(writeNow(*store, "forward.1", "123:tokenTOKENtoken"), QString());
        QCOMPARE(readNow(*store, "forward.1"), std::optional<QString>("123:tokenTOKENtoken"));
        QCOMPARE(readNow(*store, "forward.2"), std::nullopt);
        store->remove("forward.1");
        // remove() reports nothing back, so the read is repeated until the secret is gone.
        QTRY_COMPARE(readNow(*store, "forward.1"), std::nullopt);
        QVERIFY(!QFile::exists(session_.filePath("secrets.json")));
    }

    void ownerOnlyFileOtherwise() {
        QTemporaryDir dir;
        // The folder "sub" does not exist yet. Reading must treat that as no secret, not as a
        // problem, and the first write has to create it.
        const auto path = std::filesystem::path(dir.filePath("sub/secrets.json").toStdString());
        FileSecretStore store(path);
        QCOMPARE(readNow(store, "forward.1"), std::nullopt);
        QCOMPARE(writeNow(store, "forward.1", "https://discord.com/api/webhooks/1/x"), QString());
        QCOMPARE(writeNow(store, "forward.2", "tk_abc"), QString());
        // Compares the whole mode, so any group or other bit fails it. The same check follows the
        // removal below, which must not loosen the mode either.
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

    // A file that does not parse says where, is never written over, and is
    // used again once it parses.
    void unreadableFileIsKept_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("where");
        QTest::newRow("trailing comma") << QByteArray("{\n  \"forward.1\": \"123456:ABCdef\",\n}\n")
                                        << "line 3, column 2: object is missing after a comma";
        QTest::newRow("missing quote")
            << QByteArray("{\"forward.1\": \"tk\",\n \"forward.2: \"x\"}") << "line 2, column";
        QTest::newRow("an array") << QByteArray("[\"123456:ABCdef\"]")
                                  << "it is not one JSON object of names and secrets";
        // An empty file counts as unreadable, unlike a file that does not exist, which simply
        // holds no secrets.
        QTest::newRow("empty") << QByteArray() << "line 1, column 1";
    }
    void unreadableFileIsKept() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, where);
        QTemporaryDir dir;
        const QString path = dir.filePath("forwarding-secrets.json");
        writeFile(path, bytes, OwnerOnly);
        FileSecretStore store(path.toStdString());
        QStringList warnings;
        store.onWarning([&](const QString& row) { warnings << row; });

        const SecretRead read = readFully(store, "forward.1");
        QVERIFY(!read.ok());
        QVERIFY(!read.locked);
        QCOMPARE(read.secret, std::nullopt);
        QVERIFY2(read.problem.startsWith(path + " cannot be read: " + where),
                 qPrintable(read.problem));
        QVERIFY(read.problem.contains("not written over"));
        const QString refused = writeNow(store, "forward.2", "tk_new");
        // A refused write gives the same text as the failed read, so the user sees one explanation
        // for both.
        QCOMPARE(refused, read.problem);
        // Removing has no result to check, so the file's bytes are compared instead.
        store.remove("forward.1");
        QCOMPARE(contents(path), bytes); // kept byte for byte
        QVERIFY(warnings.isEmpty());

        // The same store object goes on being used, so it has to look at the file again rather
        // than remember the earlier failure.
        writeFile(path, "{\"forward.1\": \"123456:ABCdef\"}", OwnerOnly);
        QCOMPARE(readNow(store, "forward.1"), std::optional<QString>("123456:ABCdef"));
        QCOMPARE(writeNow(store, "forward.2", "tk_new"), QString());
        // Writing forward.2 must carry over the entry that was mended by hand.
        QCOMPARE(readNow(store, "forward.1"), std::optional<QString>("123456:ABCdef"));
    }

    // Not a "missing or malformed" token: the destination says the file
    // cannot be read, and waits.
    void forwardingWaitsOnAnUnreadableFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("forwarding-secrets.json");
        const QByteArray bytes = "{\n  \"forward.1\": \"123456:ABCdefGHIjklMNOpqrSTUvwxYZ0\",\n}\n";
        writeFile(path, bytes, OwnerOnly);
        FileSecretStore store(path.toStdString());
        ForwardingConfig config;
        DestinationConfig telegram;
        telegram.id = "forward.1";
        telegram.chatId = "42";
        config.destinations = {telegram};
        // Declared before the forwarder, whose callback refers to it, so that it outlives the
        // forwarder.
        QStringList rows;
        Forwarder forwarder(config, store, [&](const QString& row) { rows << row; });
        // Compared without waiting: with the file store the row has to be there once the
        // constructor returns.
        QCOMPARE(rows, QStringList{"Forwarding to Telegram chat 42 waits: " + path +
                                   " cannot be read: line 3, column 2: object is missing after a "
                                   "comma. Forwarding and the listener do not use it, and it is "
                                   "not written over, until it is mended by hand."});
        QVERIFY(!forwarder.destinations()[0]->isStopped());
        QCOMPARE(contents(path), bytes);
    }

    // Said once per run, and only when others may read or change it.
    void fileOpenToOthersIsSaidOnce_data() {
        // Octal POSIX bits: 0640 is owner read and write (0600) plus group read (040), and 0602
        // lets others write but not read. An empty warning means none is expected.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("warning");
        QTest::newRow("0600") << 0600 << QString();
        QTest::newRow("0644") << 0644 << "(mode 0644)";
        QTest::newRow("0640") << 0640 << "(mode 0640)";
        QTest::newRow("0602") << 0602 << "(mode 0602)";
    }
    void fileOpenToOthersIsSaidOnce() {
        QFETCH(int, mode);
        QFETCH(QString, warning);
        QTemporaryDir dir;
        const QString path = dir.filePath("forwarding-secrets.json");
        writeFile(path, "{\"forward.1\": \"tk\"}", OwnerOnly);
        // std::filesystem::perms uses the POSIX values, so the octal number converts directly;
        // QFile::Permissions numbers its flags differently.
        std::filesystem::permissions(path.toStdString(), std::filesystem::perms(mode));
        FileSecretStore store(path.toStdString());
        QStringList warnings;
        store.onWarning([&](const QString& row) { warnings << row; });
        // An open mode only warns, the secret is still handed out. The second read is there to
        // show that the warning is not repeated.
        QCOMPARE(readNow(store, "forward.1"), std::optional<QString>("tk"));
        QCOMPARE(readNow(store, "forward.1"), std::optional<QString>("tk"));
        if (warning.isEmpty()) {
            QVERIFY(warnings.isEmpty());
            return;
        }
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings[0], path + " is open to others " + warning +
                                  ": it holds secrets, so make it yours alone with chmod 600");
    }

    // A locked keyring is not taken for a missing secret, and the secret is
    // read once the keyring unlocks.
    void lockedKeyringWaitsForTheUnlock() {
        if (!keyringUp_)
            QSKIP("no gnome-keyring-daemon on this machine");
        const std::unique_ptr<SecretStore> store =
            openSecretStore(std::filesystem::path(session_.filePath("s.json").toStdString()));
        QCOMPARE(writeNow(*store, "forward.7", "123:lockedTOKENtoken"), QString());
        QVERIFY(session_.lock());
        const SecretRead locked = readFully(*store, "forward.7");
        QVERIFY2(locked.locked, qPrintable(locked.secret.value_or("-") + locked.problem));
        QCOMPARE(locked.secret, std::nullopt);
        QCOMPARE(locked.problem, KeychainSecretStore::lockedProblem());
        QObject context;
        int again = 0;
        store->whenUnlocked(&context, [&] { ++again; });
        // Gives the event loop time to deliver a callback that comes too early, while the keyring
        // is still locked.
        QTest::qWait(100);
        QCOMPARE(again, 0);
        QVERIFY(session_.unlock());
        QTRY_COMPARE(again, 1);
        QCOMPARE(readNow(*store, "forward.7"), std::optional<QString>("123:lockedTOKENtoken"));
        store->remove("forward.7");
    }

    // Forwarding over a locked keyring: one row that says so (not a missing
    // token), nothing sent, and the destination starts once it unlocks.
    void forwardingStartsWhenTheKeyringUnlocks() {
        if (!keyringUp_)
            QSKIP("no gnome-keyring-daemon on this machine");
        tw::test::TestCertificates certs;
        QVERIFY(certs.ok());
        const auto identity = certs.server("localhost", "localhost", "DNS:localhost");
        QVERIFY(identity);
        tw::test::ServiceStandIn standIn(*identity);
        QVERIFY(standIn.listening());
        const std::unique_ptr<SecretStore> store =
            openSecretStore(std::filesystem::path(session_.filePath("s.json").toStdString()));
        const QString hook = standIn.baseUrl() + "/hook";
        QCOMPARE(writeNow(*store, "forward.3", hook), QString());
        // Locked before the forwarder exists, so that its first read already meets a locked
        // keyring.
        QVERIFY(session_.lock());

        ForwardingConfig config;
        config.caFile = certs.caFile();
        DestinationConfig webhook;
        webhook.id = "forward.3";
        webhook.service = Service::Webhook;
        config.destinations = {webhook};
        QStringList rows;
        Forwarder forwarder(config, *store, [&](const QString& row) { rows << row; });
        AlertEvent whale{AlertKind::WhaleOrder,
                         QDateTime::currentDateTimeUtc(),
                         "XBTUSD",
                         "Buy",
                         900000,
                         3,
                         {},
                         {}};
        // Handed over while the destination still waits. No second event follows, so the single
        // request after the unlock shows that this one was kept.
        forwarder.alertEvent(whale);
        QTRY_COMPARE(rows.size(), 1);
        QCOMPARE(rows[0], "Forwarding to Webhook forward.3 waits: " +
                              KeychainSecretStore::lockedProblem() + '.');
        QTest::qWait(100);
        QVERIFY(standIn.requests.isEmpty());
        QVERIFY(!forwarder.destinations()[0]->isStopped());

        QVERIFY(session_.unlock());
        QTRY_COMPARE(standIn.requests.size(), 1);
        QCOMPARE(standIn.requests[0].path, QByteArray("/hook"));
        QTRY_COMPARE(forwarder.destinations()[0]->pending(), 0);
        // Neither the unlock nor the delivery adds a row to the first one.
        QCOMPARE(rows.size(), 1);
        store->remove("forward.3");
    }
};

// Provides a QCoreApplication, whose event loop the waits above need, without requiring a display.
QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secret_store.moc"
