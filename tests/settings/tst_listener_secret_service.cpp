// SPDX-License-Identifier: GPL-3.0-or-later
// The listener's secret moved into a real Secret Service (gnome-keyring on a
// session bus of the test's own) and read back from it at the next start.

#include "AppConfigFile.h"
#include "FileContents.h"
#include "IniFile.h"
#include "ListenerSecret.h"
#include "LoopbackPort.h"
#include "RecordingPlatform.h"
#include "SecretServiceSession.h"
#include "SecretStore.h"
#include "SignalAnswer.h"
#include "datamod.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the listener and its secret's keeper without a window, against a keyring daemon in a
// private session. Each Start reads the settings file, lets the keeper talk to the store, and
// passes the secret it gets to the listener, while rows and a counter record what happened. Store
// answers arrive through the event loop, so the tests wait for a row or a count before sending
// signals. The session is shared by the tests and must be up before a store is opened.
const QByteArray Secret = "s3cret-Ä";
const QByteArray WithSecret = ", \"secret\": \"" + Secret + '"';
// A free port: "port=0" reads as the default 80, which only root may bind.
QByteArray settingsText(quint16 port) {
    return "[listener]\n"
           "address=127.0.0.1\n"
           "port=" +
           QByteArray::number(port) + "\n";
}

// A listener and its secret's keeper as the program starts them from the file.
struct Start {
    // The callbacks use rows and used, which are declared after secret and so built after it. That
    // is why the keeper is started from the body, when all members exist.
    explicit Start(const std::filesystem::path& settings, tw::forwarding::SecretStore& store)
        : config(tw::readAppConfig(tw::IniFile::load(settings)).listener), data(platform, config),
          secret(
              store, settings, [this](const QString& row) { rows << row; },
              [this](const QByteArray& s, bool kept) {
                  data.setSecret(s, kept);
                  ++used;
              }) {
        secret.start(config);
    }
    QByteArray answer(const QByteArray& members) {
        return tw::test::signalAnswer(data.MyServer->serverPort(), members);
    }

    tw::RecordingPlatform platform;
    tw::ListenerConfig config;
    TDataFunctions data;
    tw::ListenerSecret secret;
    QStringList rows;
    // Counts how often the keeper handed the listener a secret, so a test can tell "not yet read"
    // from "read".
    int used = 0;
};

} // namespace

class TestListenerSecretService : public QObject {
    Q_OBJECT

    tw::test::SecretServiceSession session_;
    // Stays false when the daemon does not start; the tests then skip instead of failing.
    bool keyringUp_ = false;

private slots:
    // Before anything touches D-Bus: this process's session bus is its own.
    void initTestCase() { keyringUp_ = session_.start(); }

    void movedAndReadBack() {
        if (!keyringUp_)
            QSKIP("no gnome-keyring-daemon on this machine");
        QTemporaryDir dir;
        const QString path = dir.filePath("whales.ini");
        const std::filesystem::path settings = path.toStdString();
        const QByteArray Settings = settingsText(tw::test::closedLoopbackPort());
        {
            // The inner scope closes the file, so its bytes are on disk before a Start reads them.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(Settings + "secret=" + Secret + "\n");
        }
        const auto fallback = std::filesystem::path(dir.filePath("secrets.json").toStdString());
        const std::unique_ptr<tw::forwarding::SecretStore> store =
            tw::forwarding::openSecretStore(fallback);
        // Without this check the test could pass on the fallback file and say nothing about the
        // keyring.
        QCOMPARE(store->where(), QStringLiteral("Secret Service"));

        {
            // Scoped so that the first listener is gone before the second binds the same port from
            // the file.
            Start first(settings, *store);
            const QString moved =
                QStringLiteral("Listener secret moved from whales.ini to the Secret Service");
            QTRY_COMPARE(first.rows, QStringList{moved});
            QCOMPARE(tw::test::fileContents(path), Settings + "secret=(secret store)\n");
            QCOMPARE(first.answer(WithSecret), "HTTP/1.1 200 OK");
        }
        QVERIFY(!QFile::exists(dir.filePath("secrets.json")));

        Start second(settings, *store);
        QVERIFY(second.config.secretKept);
        // The secret arrives after construction; a signal sent before this wait could still be
        // refused.
        QTRY_COMPARE(second.used, 1);
        // Reading a kept secret back is silent; only the move adds a row.
        QVERIFY(second.rows.isEmpty());
        QCOMPARE(second.answer(WithSecret), "HTTP/1.1 200 OK");
        QCOMPARE(second.answer({}), "HTTP/1.1 403 Forbidden");
        for (const QString& line : second.platform.debugLines)
            QVERIFY(!line.contains(QString::fromUtf8(Secret)));
    }

    // A locked keyring is not a missing secret: one row says so, signals are
    // refused meanwhile, and the secret is read once it unlocks.
    void lockedKeyringIsReadOnceUnlocked() {
        if (!keyringUp_)
            QSKIP("no gnome-keyring-daemon on this machine");
        QTemporaryDir dir;
        const QString path = dir.filePath("whales.ini");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(settingsText(tw::test::closedLoopbackPort()) + "secret=(secret store)\n");
        }
        const std::unique_ptr<tw::forwarding::SecretStore> store =
            tw::forwarding::openSecretStore(dir.filePath("secrets.json").toStdString());
        // Nullopt means the callback has not run yet; an empty string inside means the write had
        // no error.
        std::optional<QString> written;
        store->write(tw::ListenerSecretKey, QString::fromUtf8(Secret),
                     [&](const QString& error) { written = error; });
        QTRY_COMPARE(written, std::optional<QString>(QString()));
        // Locked before the Start below, so the keeper's first read meets a locked keyring.
        QVERIFY(session_.lock());

        Start start(path.toStdString(), *store);
        QTRY_COMPARE(start.rows.size(), 1);
        QCOMPARE(start.rows[0], "Listener secret not read: " +
                                    tw::forwarding::KeychainSecretStore::lockedProblem() +
                                    "; signals are refused until it can be read");
        // The listener was not handed an empty secret in place of the one that could not be read.
        QCOMPARE(start.used, 0);
        QCOMPARE(start.answer(WithSecret), "HTTP/1.1 403 Forbidden");

        // Nothing calls the keeper again: the unlocking alone must lead to the read.
        QVERIFY(session_.unlock());
        QTRY_COMPARE(start.used, 1);
        QCOMPARE(start.answer(WithSecret), "HTTP/1.1 200 OK");
        // Still the one row from before, so the later success adds none.
        QCOMPARE(start.rows.size(), 1);
        // The keyring belongs to the shared session and outlives this test's folder, so the entry
        // is taken out by hand.
        store->remove(tw::ListenerSecretKey);
    }
};

// No widgets are used here, so a core application with its event loop is enough.
QTEST_GUILESS_MAIN(TestListenerSecretService)
#include "tst_listener_secret_service.moc"
