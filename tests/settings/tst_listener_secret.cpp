// SPDX-License-Identifier: GPL-3.0-or-later
// The listener's secret kept out of whales.ini: a clear secret moves to the
// secret store (here the owner-only file, as when no Secret Service runs),
// a marker reads it back, and the settings page sets and clears it.

#include "AppConfigFile.h"
#include "EventListModel.h"
#include "FileContents.h"
#include "FormFixture.h"
#include "ForwardingSettings.h"
#include "HistoryExport.h"
#include "IniFile.h"
#include "ListenerSecret.h"
#include "SecretStore.h"
#include "SignalAnswer.h"
#include "SignalSecret.h"
#include "TNewClient.h"

#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using tw::test::FormFixture;
using tw::test::FormOptions;

namespace {

// Runs the main window on a temporary settings file and checks a secret's outcome from outside:
// the bytes of that file, the entry in the store's file, the event rows and the status line a real
// HTTP signal gets back. The file text is composed first, fromFile turns it into options, and
// building the fixture runs the start-up handling, so whatever a test plants in the store
// beforehand goes in through the configure callback. Tests of the settings page then work its
// controls and look at the same places again. Each test builds its own window and folder, so no
// state passes between them.
constexpr int Timeout = 10000;
// The last letter is not ASCII on purpose: 8 characters are 9 bytes in UTF-8. Comparisons with
// text therefore go through fromUtf8; a Latin-1 conversion anywhere on the way would show as a
// mismatch.
const QByteArray Secret = "s3cret-Ä";

// A settings file with the user's own lines around the listener's.
QByteArray settingsWith(const QByteArray& secretLine) {
    // The secret line comes without its newline, which is added here. Everything else is fixed, so
    // comparing a whole file with this text also catches a change to a comment, a blank line or
    // another key.
    return "; my settings\n"
           "[default]\n"
           "autoconnect=0\n"
           "\n"
           "[listener]\n"
           "; keep it to myself\n" +
           secretLine +
           "\n"
           "allow=127.0.0.0/8\n";
}

// The window as main() builds it from that file, with the history on.
FormOptions fromFile(const QByteArray& iniText) {
    FormOptions options;
    options.iniText = iniText;
    options.listener = tw::ListenerConfig();
    options.configure = [](tw::AppConfig& config) {
        const auto folder = config.settingsPath.parent_path();
        // Reads the file back from disk, so the ini text must already be written when this
        // callback runs.
        const tw::AppConfig read = tw::readAppConfig(tw::IniFile::load(config.settingsPath));
        config.listener = read.listener;
        config.notes = read.notes;
        // Address and port are set after the listener's settings are copied, or the copy would
        // overwrite them.
        config.listener.address = QStringLiteral("127.0.0.1");
        // Port 0 lets the system pick a free port; sendSignal asks the server which one it got.
        config.listener.port = 0;
        // Placed beside the settings file, so the search for leaked secrets through the fixture's
        // folder covers the history too.
        config.historyPath = QString::fromStdString((folder / "history.sqlite").string());
    };
    return options;
}

QString storeFile(const FormFixture& fx) {
    return fx.dir.filePath(QStringLiteral("forwarding-secrets.json"));
}

std::optional<QString> stored(const FormFixture& fx) {
    // A second store on the same file sees what is on disk, not what the window holds in memory.
    tw::forwarding::FileSecretStore store(storeFile(fx).toStdString());
    std::optional<QString> secret;
    // The callback writes to a local by reference, so this relies on the file store calling it
    // before read returns. With no entry the result stays nullopt.
    store.read(tw::ListenerSecretKey,
               [&](const tw::forwarding::SecretRead& read) { secret = read.secret; });
    return secret;
}

// The member text goes in among the signal's other JSON members, so it brings its own leading
// comma. Empty text sends a signal with no secret at all.
QByteArray sendSignal(const FormFixture& fx, const QByteArray& secretMember) {
    return tw::test::signalAnswer(fx.data->MyServer->serverPort(), secretMember);
}

QByteArray withTheSecret() {
    return ", \"secret\": \"" + Secret + '"';
}

QStringList rowTexts(const FormFixture& fx) {
    QStringList rows;
    // Columns are joined by one space, and an empty column still adds its space: "Settings error",
    // two empty columns and a message come out with three spaces between the first and the last.
    // Expected texts must be written that way.
    for (int i = 0; i < fx->eventList().count(); ++i)
        rows << fx->eventList().row(i).subItems.join(u' ');
    return rows;
}

bool hasRow(const FormFixture& fx, const QString& text) {
    // Matches a whole row, not a part of one, so a row with anything added does not count.
    return rowTexts(fx).contains(text);
}

} // namespace

class TestListenerSecret : public QObject {
    Q_OBJECT
private slots:
    void clearSecretMovesToTheStore();
    void markerReadsTheStore_data();
    void markerReadsTheStore();
    void settingsPageSetsAndClears();
    void unreadableStoreIsKept_data();
    void unreadableStoreIsKept();
    void tooLongInTheFileIsRefused();
    void tooLongOnThePageIsRefused();
};

void TestListenerSecret::clearSecretMovesToTheStore() {
    // Building the window is what moves the secret; the checks below look at the result with no
    // further step.
    FormFixture fx(fromFile(settingsWith("Secret = " + Secret)));

    // Only the line's value changed, spelling and spacing kept.
    QCOMPARE(tw::test::fileContents(fx.settingsPath()), settingsWith("Secret = (secret store)"));
    QCOMPARE(stored(fx), std::optional<QString>(QString::fromUtf8(Secret)));
    // Compared for equality, so a single extra bit for group or others fails.
    QCOMPARE(std::filesystem::status(storeFile(fx).toStdString()).permissions(),
             std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    QVERIFY2(
        hasRow(fx, QStringLiteral("Listener secret moved from whales.ini to ") + storeFile(fx)),
        qPrintable(rowTexts(fx).join(u'\n')));

    // The moved secret is in force in the same run, without a restart.
    QCOMPARE(sendSignal(fx, withTheSecret()), QByteArray("HTTP/1.1 200 OK"));
    QCOMPARE(sendSignal(fx, {}), QByteArray("HTTP/1.1 403 Forbidden"));
    // Waits until the server has no client objects left before the signal's row is looked for.
    QTRY_VERIFY_WITH_TIMEOUT(fx.data->MyServer->findChildren<TNewClient*>().isEmpty(), Timeout);
    QVERIFY(hasRow(fx, QStringLiteral("TRADINGVIEW SIGNAL LONG pump")));

    // Every file the program wrote, and what it exports, but the store.
    const QString csv = fx.dir.filePath(QStringLiteral("export.csv"));
    // Without an open history the search below would prove nothing about it.
    QVERIFY(fx->eventHistory());
    QVERIFY(tw::history::exportHistory(fx->config().historyPath, csv).ok);
    QVERIFY(tw::test::fileContents(csv).contains("Listener secret moved"));
    QStringList looked;
    // Hidden files and subfolders are included, so a side file left by a write is searched as
    // well.
    for (QDirIterator it(fx.dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        if (path == storeFile(fx))
            continue;
        looked << QFileInfo(path).fileName();
        QVERIFY2(!tw::test::fileContents(path).contains(Secret), qPrintable(path));
    }
    // Guards against a search that passes because it found no files.
    QVERIFY2(looked.contains(QStringLiteral("history.sqlite")), qPrintable(looked.join(u' ')));
    for (const QString& line : fx.platform.debugLines + rowTexts(fx))
        QVERIFY(!line.contains(QString::fromUtf8(Secret)));
}

void TestListenerSecret::markerReadsTheStore_data() {
    QTest::addColumn<bool>("inStore");
    QTest::addColumn<QByteArray>("withSecret"); // the answer to a signal carrying it
    // Whether the window must add the row saying that the secret was not found.
    QTest::addColumn<bool>("refusedRow");
    QTest::newRow("in the store") << true << QByteArray("HTTP/1.1 200 OK") << false;
    // Fail closed: no secret known, no signal taken.
    QTest::newRow("not there") << false << QByteArray("HTTP/1.1 403 Forbidden") << true;
}

void TestListenerSecret::markerReadsTheStore() {
    QFETCH(bool, inStore);
    QFETCH(QByteArray, withSecret);
    QFETCH(bool, refusedRow);

    const QByteArray text = settingsWith("secret=(secret store)");
    FormOptions options = fromFile(text);
    // Copied out before options.configure is replaced; calling through options inside the new
    // lambda would call the lambda itself.
    const auto configure = options.configure;
    options.configure = [configure, inStore](tw::AppConfig& config) {
        configure(config);
        // The marker becomes a flag and an empty secret, so its own text cannot serve as the
        // secret. A failed check here leaves only the lambda, but the test still counts as failed.
        QVERIFY(config.listener.secretKept);
        QVERIFY(config.listener.secret.isEmpty());
        if (!inStore)
            return;
        // Written while the window is still being configured, so the entry is there when the
        // listener's secret is first looked up.
        tw::forwarding::FileSecretStore store(tw::secretsFileFor(config.settingsPath));
        store.write(tw::ListenerSecretKey, QString::fromUtf8(Secret), [](const QString&) {});
    };
    FormFixture fx(options);

    QCOMPARE(sendSignal(fx, withTheSecret()), withSecret);
    QCOMPARE(sendSignal(fx, {}), QByteArray("HTTP/1.1 403 Forbidden"));
    // An empty secret must not match the empty value held while the real one is unknown.
    QCOMPARE(sendSignal(fx, ", \"secret\": \"\""), QByteArray("HTTP/1.1 403 Forbidden"));
    const QString refused = QStringLiteral("Listener secret not found in %1: signals are refused "
                                           "until a secret is set")
                                .arg(storeFile(fx));
    QCOMPARE(hasRow(fx, refused), refusedRow);
    // The marker stays even when nothing is found, so a missing entry does not turn into "no
    // secret set".
    QCOMPARE(tw::test::fileContents(fx.settingsPath()), text);
}

void TestListenerSecret::settingsPageSetsAndClears() {
    FormFixture fx(fromFile(settingsWith("port=0")));
    auto* field = fx.control<QLineEdit>("txtListenerSecret");
    auto* state = fx.control<QLabel>("txtListenerSecretState");
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    QCOMPARE(state->text(), QStringLiteral("no secret set"));
    // With no secret configured, a signal without one is accepted; the same call is refused once a
    // secret is saved.
    QCOMPARE(sendSignal(fx, {}), QByteArray("HTTP/1.1 200 OK"));

    field->setText(QString::fromUtf8(Secret));
    fx.control<QPushButton>("RzButton1")->click();
    QCOMPARE(stored(fx), std::optional<QString>(QString::fromUtf8(Secret)));
    // The file had no secret key before, so saving has to add one, holding the marker and not the
    // secret.
    QCOMPARE(tw::IniFile::load(fx.settingsPath().toStdString()).value("listener", "secret"),
             std::optional<std::string>("(secret store)"));
    QVERIFY(!tw::test::fileContents(fx.settingsPath()).contains(Secret));
    QVERIFY(field->text().isEmpty()); // never shows the stored one
    QCOMPARE(state->text(), QStringLiteral("a secret is set"));
    QCOMPARE(sendSignal(fx, {}), QByteArray("HTTP/1.1 403 Forbidden"));
    QCOMPARE(sendSignal(fx, withTheSecret()), QByteArray("HTTP/1.1 200 OK"));

    // Clearing only marks the change; the entry goes with the save two lines below.
    fx.control<QPushButton>("btnListenerSecretClear")->click();
    QCOMPARE(state->text(), QStringLiteral("cleared when saved"));
    fx.control<QPushButton>("RzButton1")->click();
    // The store's entry is removed, while the key stays in the settings file with an empty value,
    // which reads as no secret.
    QCOMPARE(stored(fx), std::nullopt);
    QCOMPARE(tw::IniFile::load(fx.settingsPath().toStdString()).value("listener", "secret"),
             std::optional<std::string>(""));
    QCOMPARE(state->text(), QStringLiteral("no secret set"));
    QCOMPARE(sendSignal(fx, {}), QByteArray("HTTP/1.1 200 OK"));
}

// A store file that does not parse is neither read as "no secret" nor
// written over: signals are refused with a row that says why, and a clear
// secret stays where it was.
void TestListenerSecret::unreadableStoreIsKept_data() {
    QTest::addColumn<QByteArray>("secretLine");
    QTest::addColumn<QString>("row"); // "@": the store file's path
    QTest::addColumn<QByteArray>("withSecret");
    // The position follows from the broken text in the test below: its second line is just the
    // closing brace, so column 2 is right after it. Changing that text changes this message.
    const QString unreadable =
        QStringLiteral("@ cannot be read: line 2, column 2: object is missing after a comma. "
                       "Forwarding and the listener do not use it, and it is not written over, "
                       "until it is mended by hand");
    QTest::newRow("kept in the store")
        << QByteArray("secret=(secret store)")
        << "Listener secret not read: " + unreadable + "; signals are refused until it can be read"
        << QByteArray("HTTP/1.1 403 Forbidden");
    // Not moved: it stays in whales.ini, in use.
    QTest::newRow("clear, to be moved")
        << "secret=" + Secret << "Listener secret not stored in @: " + unreadable
        << QByteArray("HTTP/1.1 200 OK");
}

void TestListenerSecret::unreadableStoreIsKept() {
    QFETCH(QByteArray, secretLine);
    QFETCH(QString, row);
    QFETCH(QByteArray, withSecret);
    // The comma before the brace makes the JSON invalid, though the key and a value can be seen in
    // it. The value must not be picked out of it.
    const QByteArray broken = "{\"listener.secret\": \"x\",\n}";
    FormOptions options = fromFile(settingsWith(secretLine));
    const auto configure = options.configure;
    options.configure = [configure, broken](tw::AppConfig& config) {
        configure(config);
        QFile f(QString::fromStdString(tw::secretsFileFor(config.settingsPath).string()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(broken);
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    };
    FormFixture fx(options);
    // Replaces every "@": the second data row holds two, one in its own words and one in the
    // shared reason.
    row.replace(u'@', storeFile(fx));
    QTRY_VERIFY2(hasRow(fx, row), qPrintable(rowTexts(fx).join(u'\n')));
    QCOMPARE(sendSignal(fx, withTheSecret()), withSecret);
    QCOMPARE(tw::test::fileContents(storeFile(fx)), broken);
    QCOMPARE(tw::test::fileContents(fx.settingsPath()), settingsWith(secretLine));
}

// The body limit bounds what a signal can carry.
const QByteArray TooLong(tw::listener::longestSecretBytes() + 1, 's');

void TestListenerSecret::tooLongInTheFileIsRefused() {
    // One ASCII byte over the limit, the smallest length that must be refused.
    const QByteArray text = settingsWith("secret=" + TooLong);
    FormFixture fx(fromFile(text));
    QVERIFY(fx->config().listener.secretTooLong);
    const QString said =
        QStringLiteral("Settings error   Listener secret in the settings file is longer than a "
                       "signal can carry (at most %1 bytes): signals are refused "
                       "until a shorter one is set")
            .arg(tw::listener::longestSecretBytes());
    QVERIFY2(hasRow(fx, said), qPrintable(rowTexts(fx).join(u'\n')));
    // Not stored to match nothing, not dropped to let every signal in.
    QCOMPARE(stored(fx), std::optional<QString>());
    QCOMPARE(tw::test::fileContents(fx.settingsPath()), text);
    QCOMPARE(sendSignal(fx, {}), QByteArray("HTTP/1.1 403 Forbidden"));
    // The page reports a secret although it is not usable, in line with signals being refused.
    QCOMPARE(fx.control<QLabel>("txtListenerSecretState")->text(),
             QStringLiteral("a secret is set"));
    // Looks for the first 64 bytes only, so a row or debug line that cuts the secret short is
    // caught too.
    for (const QString& line : fx.platform.debugLines + rowTexts(fx))
        QVERIFY(!line.contains(QString::fromLatin1(TooLong.first(64))));

    // A secret that fits, set on the page, takes its place.
    fx.control<QLineEdit>("txtListenerSecret")->setText(QString::fromUtf8(Secret));
    fx.control<QPushButton>("RzButton1")->click();
    QCOMPARE(stored(fx), std::optional<QString>(QString::fromUtf8(Secret)));
    QCOMPARE(sendSignal(fx, withTheSecret()), QByteArray("HTTP/1.1 200 OK"));
}

void TestListenerSecret::tooLongOnThePageIsRefused() {
    FormFixture fx(fromFile(settingsWith("port=0")));
    auto* field = fx.control<QLineEdit>("txtListenerSecret");
    field->setText(QString::fromUtf8(Secret));
    fx.control<QPushButton>("RzButton1")->click();
    QCOMPARE(stored(fx), std::optional<QString>(QString::fromUtf8(Secret)));
    // Taken after the good secret is saved, so it already holds the marker.
    const QByteArray fileBefore = tw::test::fileContents(fx.settingsPath());

    // Three bytes a character: under the field's 32767 characters, over the body limit.
    field->setText(QString(tw::listener::longestSecretBytes() / 3 + 1, QChar(0x20AC)));
    fx.control<QPushButton>("RzButton1")->click();
    const QString said = QStringLiteral("Listener secret not set: the one typed is longer than a "
                                        "signal can carry (at most %1 bytes); the one before stays")
                             .arg(tw::listener::longestSecretBytes());
    QVERIFY2(hasRow(fx, said), qPrintable(rowTexts(fx).join(u'\n')));
    // A refused entry must leave store, settings file and running listener on the earlier secret.
    QCOMPARE(stored(fx), std::optional<QString>(QString::fromUtf8(Secret)));
    QCOMPARE(tw::test::fileContents(fx.settingsPath()), fileBefore);
    QCOMPARE(sendSignal(fx, withTheSecret()), QByteArray("HTTP/1.1 200 OK"));
}

// The window needs a widget application, which this macro creates before the tests run.
QTEST_MAIN(TestListenerSecret)
#include "tst_listener_secret.moc"
