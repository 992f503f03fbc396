/*
 * Short INI texts are parsed and turned into an AppConfig, and the tests compare both the
 * resulting settings and the notes about rejected values. Each table row supplies an input with
 * its expected outcome, and configOf() is the one path from text to settings. A bad value is
 * expected to yield a usable fall-back plus exactly one note. The CA file cases also create the
 * file, folder or pipe on disk that the setting points to, before the text is read.
 */
#include "AppConfigFile.h"
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using tw::AppConfig;
using tw::IniFile;

namespace {

// The bytes go to the parser unchanged, so text that is not ASCII arrives as the UTF-8 it was
// written in.
AppConfig configOf(const QByteArray& text) {
    return tw::readAppConfig(IniFile::parse(text.toStdString()));
}

} // namespace

class TestAppConfig : public QObject {
    Q_OBJECT
private slots:
    void ports_data();
    void ports();
    void caFile_data();
    void caFile();
    void listenerSecret_data();
    void listenerSecret();
};

void TestAppConfig::ports_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("note"); // empty: none
    // The note quotes the rejected value. Since 80 is also the fall-back port, the note is what
    // tells a refusal from an accepted 80.
    const QString using80 = "Listener port %1 is not a valid port; using 80";
    QTest::newRow("valid") << QByteArray("8080") << 8080 << QString();
    QTest::newRow("highest") << QByteArray("65535") << 65535 << QString();
    // 0x1F90 is 4096 + 3840 + 144 = 8080, so the prefix for base 16 is understood.
    QTest::newRow("hexadecimal") << QByteArray("0x1F90") << 8080 << QString();
    // An empty value counts as not set: the default applies without a note.
    QTest::newRow("empty") << QByteArray("") << 80 << QString();
    QTest::newRow("too large") << QByteArray("70000") << 80 << using80.arg("70000");
    QTest::newRow("negative") << QByteArray("-1") << 80 << using80.arg("-1");
    QTest::newRow("zero") << QByteArray("0") << 80 << using80.arg("0");
    QTest::newRow("a word") << QByteArray("https") << 80 << using80.arg("https");
    // This is 2^64 + 80, which would come out as 80 if the number were cut to 64 bits; the
    // expected note proves it was refused.
    QTest::newRow("20 digits") << QByteArray("18446744073709551696") << 80
                               << using80.arg("18446744073709551696");
    // Once wrapped into 18400.
    QTest::newRow("wraps into a port")
        << QByteArray("-18446744073709533216") << 80 << using80.arg("-18446744073709533216");
    // Overlong values are shortened in the note to their first 40 characters and "...".
    QTest::newRow("long junk") << QByteArray(200, '9') << 80
                               << using80.arg(QString(40, '9') + "...");
}

void TestAppConfig::ports() {
    QFETCH(QByteArray, value);
    QFETCH(int, port);
    QFETCH(QString, note);
    const AppConfig listener = configOf("[listener]\nport=" + value + "\n");
    QCOMPARE(int(listener.listener.port), port);
    // The whole list is compared, so a stray note about the absent stream section would fail here
    // too.
    QCOMPARE(listener.notes, note.isEmpty() ? QStringList() : QStringList{note});

    // The stream's port is read the same way, with its own fall-back.
    const AppConfig stream = configOf("[stream]\nport=" + value + "\n");
    // Maps the listener's fall-back to the stream's. This works because no row has 80 as a valid
    // input; such a row would wrongly expect 443 here.
    QCOMPARE(int(stream.stream.port), port == 80 ? 443 : port);
    QString streamNote = note;
    // "using 80" is replaced as a phrase, so digits inside the quoted value stay untouched.
    streamNote.replace("Listener", "Stream").replace("using 80", "using 443");
    QCOMPARE(stream.notes, note.isEmpty() ? QStringList() : QStringList{streamNote});
}

void TestAppConfig::caFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("usable");
    QTest::newRow("PEM certificate") << "pem" << true;
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("not PEM") << "text" << false;
    QTest::newRow("DER bytes") << "der" << false;
    QTest::newRow("folder") << "folder" << false;
    // Opening a pipe for reading normally blocks until a writer appears, and none does here, so a
    // reader that simply opened the path would hang the test.
    QTest::newRow("named pipe") << "pipe" << false;
}

void TestAppConfig::caFile() {
    QFETCH(QString, kind);
    QFETCH(bool, usable);
    QTemporaryDir dir;
    const QString path = dir.filePath("ca.pem");
    // The file object is local to the lambda, so the contents are flushed and closed before the
    // configuration is read.
    const auto write = [&](const QByteArray& bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // "missing" has no branch, which leaves the path without a file.
    if (kind == "pem")
        write("-----BEGIN CERTIFICATE-----\nMIIBszCCAVmgAwIBAgIU\n-----END CERTIFICATE-----\n");
    else if (kind == "text")
        write("not a certificate\n");
    else if (kind == "der")
        write(QByteArray::fromHex("308201b330820159a003020102"));
    else if (kind == "folder")
        QVERIFY(QDir(dir.path()).mkdir("ca.pem"));
    else if (kind == "pipe")
        QCOMPARE(::mkfifo(path.toLocal8Bit().constData(), 0644), 0);

    const AppConfig config = configOf("[stream]\ncafile=" + path.toUtf8() + "\n");
    if (usable) {
        QCOMPARE(config.stream.caFile, path);
        QVERIFY(config.notes.isEmpty());
    } else {
        // Attempts go on with the system's roots alone.
        QVERIFY(config.stream.caFile.isEmpty());
        // The refused path is named in the note although the setting itself has been emptied.
        QCOMPARE(config.notes,
                 QStringList{
                     QStringLiteral("CA file %1 cannot be read; using the system's trusted roots")
                         .arg(path)});
    }
}

void TestAppConfig::listenerSecret_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QByteArray>("secret");
    QTest::addColumn<bool>("kept");
    QTest::newRow("none") << QByteArray("[listener]\nport=8080\n") << QByteArray() << false;
    QTest::newRow("set") << QByteArray("[listener]\nsecret=h0rse staple\n")
                         << QByteArray("h0rse staple") << false;
    QTest::newRow("UTF-8 kept as bytes")
        << QByteArray("[listener]\nsecret=clé\n") << QByteArray("clé") << false;
    QTest::newRow("empty: off") << QByteArray("[listener]\nsecret=\n") << QByteArray() << false;
    QTest::newRow("other section") << QByteArray("[stream]\nsecret=x\n") << QByteArray() << false;
    // The marker sets secretKept and leaves the secret empty, so its own words are not taken for
    // the secret. The spaces around the equals sign are dropped.
    QTest::newRow("in the secret store")
        << QByteArray("[listener]\nsecret = (secret store)\n") << QByteArray() << true;
    // The marker is matched case-sensitively; in any other spelling it is an ordinary secret.
    QTest::newRow("the marker's words, other case")
        << QByteArray("[listener]\nsecret=(Secret Store)\n") << QByteArray("(Secret Store)")
        << false;
}

void TestAppConfig::listenerSecret() {
    QFETCH(QByteArray, ini);
    QFETCH(QByteArray, secret);
    QFETCH(bool, kept);
    const AppConfig config = configOf(ini);
    QCOMPARE(config.listener.secret, secret);
    // The flag is checked in each row, since an empty secret alone could mean either "off" or
    // "kept in the store".
    QCOMPARE(config.listener.secretKept, kept);
    // No note repeats it.
    QVERIFY(config.notes.isEmpty());
}

QTEST_APPLESS_MAIN(TestAppConfig)
#include "tst_app_config.moc"
