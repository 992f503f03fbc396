// Secrets through a real Secret Service (gnome-keyring on a session bus of
// the test's own, in a throw-away home) and through the owner-only file
// used when none runs.

#include "SecretServiceSession.h"
#include "SecretStore.h"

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

    tw::test::SecretServiceSession session_;
    bool keyringUp_ = false;

private slots:
    // Before anything touches D-Bus: this process's session bus is its own.
    void initTestCase() { keyringUp_ = session_.start(); }

    void secretServiceWhenItRuns() {
        if (!keyringUp_)
            QSKIP("no gnome-keyring-daemon on this machine");
        const auto fallback =
            std::filesystem::path(session_.filePath("secrets.json").toStdString());
        const std::unique_ptr<SecretStore> store = openSecretStore(fallback);
        QCOMPARE(store->where(), QStringLiteral("Secret Service"));
        QCOMPARE(writeNow(*store, "forward.1", "123:tokenTOKENtoken"), QString());
        QCOMPARE(readNow(*store, "forward.1"), std::optional<QString>("123:tokenTOKENtoken"));
        QCOMPARE(readNow(*store, "forward.2"), std::nullopt);
        store->remove("forward.1");
        QTRY_COMPARE(readNow(*store, "forward.1"), std::nullopt);
        QVERIFY(!QFile::exists(session_.filePath("secrets.json")));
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
