// SPDX-License-Identifier: GPL-3.0-or-later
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

// Parses settings text in memory and checks the AppConfig that readAppConfig() makes of it: ports,
// followed markets, liquidation thresholds, the CA file and the listener secret. The tests are
// tables: a row gives the text, the values expected and the notes expected for the user. Bad input
// is not an error here; it gives a fall-back or a skipped entry plus a note in config.notes. The
// notes are compared as a whole list, so an extra note fails a test just as a missing one does.
// Only the CA file test touches the disk.
AppConfig configOf(const QByteArray& text) {
    return tw::readAppConfig(IniFile::parse(text.toStdString()));
}

} // namespace

// Qt Test pairs a slot with the one of the same name plus "_data": the latter fills the table and
// the former runs once for each row. Renaming one of a pair without the other breaks the link.
class TestAppConfig : public QObject {
    Q_OBJECT
private slots:
    void ports_data();
    void ports();
    void caFile_data();
    void caFile();
    void markets_data();
    void markets();
    void liquidations_data();
    void liquidations();
    void listenerSecret_data();
    void listenerSecret();
};

void TestAppConfig::ports_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("note"); // empty: none
    // The note quotes the value as written in the file, not a number made from it, so "https" and
    // "-1" come back unchanged.
    const QString using80 = "Listener port %1 is not a valid port; using 80";
    QTest::newRow("valid") << QByteArray("8080") << 8080 << QString();
    QTest::newRow("highest") << QByteArray("65535") << 65535 << QString();
    // 0x1F90 is 4096 + 3840 + 144 = 8080, the same port as the first row.
    QTest::newRow("hexadecimal") << QByteArray("0x1F90") << 8080 << QString();
    // An empty value counts as not set: it gives the fall-back without a note, unlike the rows
    // below.
    QTest::newRow("empty") << QByteArray("") << 80 << QString();
    QTest::newRow("too large") << QByteArray("70000") << 80 << using80.arg("70000");
    QTest::newRow("negative") << QByteArray("-1") << 80 << using80.arg("-1");
    QTest::newRow("zero") << QByteArray("0") << 80 << using80.arg("0");
    QTest::newRow("a word") << QByteArray("https") << 80 << using80.arg("https");
    // This is 2^64 + 80. Cut to 64 bits it would become 80, the same as the fall-back, so only the
    // expected note tells a refused value from a wrapped one.
    QTest::newRow("20 digits") << QByteArray("18446744073709551696") << 80
                               << using80.arg("18446744073709551696");
    // Once wrapped into 18400.
    QTest::newRow("wraps into a port")
        << QByteArray("-18446744073709533216") << 80 << using80.arg("-18446744073709533216");
    // The note quotes at most the first 40 characters of a long value and then adds "...", here 40
    // of the 200 nines.
    QTest::newRow("long junk") << QByteArray(200, '9') << 80
                               << using80.arg(QString(40, '9') + "...");
}

void TestAppConfig::ports() {
    QFETCH(QByteArray, value);
    QFETCH(int, port);
    QFETCH(QString, note);
    const AppConfig listener = configOf("[listener]\nport=" + value + "\n");
    QCOMPARE(int(listener.listener.port), port);
    QCOMPARE(listener.notes, note.isEmpty() ? QStringList() : QStringList{note});

    // The stream's port is read the same way, with its own fall-back.
    const AppConfig stream = configOf("[stream]\nport=" + value + "\n");
    // Port 80 in the table stands for "fell back" and is turned into the stream's own 443. A row
    // with a valid port=80 would break this, since the stream would then rightly read 80.
    QCOMPARE(int(stream.stream.port), port == 80 ? 443 : port);
    QString streamNote = note;
    // Turns "Listener port 70000 is not a valid port; using 80" into "Stream port 70000 is not a
    // valid port; using 443", so one table serves both sections.
    streamNote.replace("Listener", "Stream").replace("using 80", "using 443");
    QCOMPARE(stream.notes, note.isEmpty() ? QStringList() : QStringList{streamNote});
}

void TestAppConfig::markets_data() {
    // The difference between null and empty matters: a null array leaves the section out, while an
    // empty one writes the [markets] header with nothing below it.
    QTest::addColumn<QByteArray>("section");  // written under [markets]; null: no section
    QTest::addColumn<QStringList>("markets"); // venue:symbol=threshold
    QTest::addColumn<QStringList>("notes");

    const QString skipped = "[markets] %1 is skipped: %2";
    // Without the section one market is followed by default, at a threshold of 100000.
    QTest::newRow("no section: XBTUSD alone")
        << QByteArray() << QStringList{"bitmex:XBTUSD=100000"} << QStringList();
    // A section that is there but empty replaces the default, so nothing is followed.
    QTest::newRow("empty section: nothing") << QByteArray("") << QStringList() << QStringList();
    QTest::newRow("own XBTUSD threshold") << QByteArray("bitmex:XBTUSD=250000\n")
                                          << QStringList{"bitmex:XBTUSD=250000"} << QStringList();
    // A threshold of 0 drops the market without a note, because it is a choice and not a mistake.
    QTest::newRow("0 turns it off")
        << QByteArray("bitmex:XBTUSD=0\n") << QStringList() << QStringList();
    // ETHUSD comes first because the file names it first; the result is not sorted.
    QTest::newRow("two markets in file order")
        << QByteArray("bitmex:ETHUSD=50000\nbitmex:XBTUSD=100000\n")
        << QStringList{"bitmex:ETHUSD=50000", "bitmex:XBTUSD=100000"} << QStringList();
    QTest::newRow("named twice keeps the last") << QByteArray("bitmex:XBTUSD=1\nbitmex:XBTUSD=7\n")
                                                << QStringList{"bitmex:XBTUSD=7"} << QStringList();
    // A note after the number is cut off here, although IniFile itself leaves such text in the
    // value.
    QTest::newRow("note after the number") << QByteArray("bitmex:XBTUSD=300000 ; mine\n")
                                           << QStringList{"bitmex:XBTUSD=300000"} << QStringList();
    QTest::newRow("comment lines") << QByteArray("; venue:symbol=threshold\nbitmex:XBTUSD=5\n")
                                   << QStringList{"bitmex:XBTUSD=5"} << QStringList();
    // A bad entry costs only itself: the line after it is still read, and the one note names the
    // entry in full.
    QTest::newRow("unknown venue, the rest kept")
        << QByteArray("kraken:XBTUSD=5\nbitmex:XBTUSD=9\n") << QStringList{"bitmex:XBTUSD=9"}
        << QStringList{skipped.arg("kraken:XBTUSD=5", "unknown venue kraken")};
    // Section and key names match without case in an IniFile, but the venue inside a key does not.
    QTest::newRow("venue ids are lower case")
        << QByteArray("BitMEX:XBTUSD=5\n") << QStringList()
        << QStringList{skipped.arg("BitMEX:XBTUSD=5", "unknown venue BitMEX")};
    QTest::newRow("bad number") << QByteArray("bitmex:XBTUSD=lots\n") << QStringList()
                                << QStringList{
                                       skipped.arg("bitmex:XBTUSD=lots",
                                                   "the threshold is not a whole number of USD")};
    QTest::newRow("negative") << QByteArray("bitmex:XBTUSD=-5\n") << QStringList()
                              << QStringList{
                                     skipped.arg("bitmex:XBTUSD=-5",
                                                 "the threshold is not a whole number of USD")};
    QTest::newRow("fraction") << QByteArray("bitmex:XBTUSD=1.5\n") << QStringList()
                              << QStringList{
                                     skipped.arg("bitmex:XBTUSD=1.5",
                                                 "the threshold is not a whole number of USD")};
    // The symbol is required. A key without a colon and one with nothing after the colon get the
    // same note.
    QTest::newRow("no symbol") << QByteArray("bitmex=5\n") << QStringList()
                               << QStringList{skipped.arg("bitmex=5", "not venue:symbol")};
    QTest::newRow("empty symbol") << QByteArray("bitmex:=5\n") << QStringList()
                                  << QStringList{skipped.arg("bitmex:=5", "not venue:symbol")};
}

void TestAppConfig::markets() {
    QFETCH(QByteArray, section);
    QFETCH(QStringList, markets);
    QFETCH(QStringList, notes);
    // The null case still needs some text to parse, so it gets a [default] section that has no
    // bearing on markets.
    const AppConfig config =
        configOf(section.isNull() ? QByteArray("[default]\n") : "[markets]\n" + section);
    QStringList read;
    // Writes each market back in the form of the settings file. Comparing the lists then checks
    // venue, symbol, threshold and order in one go.
    for (const tw::MarketConfig& m : config.markets)
        read << m.venue + u':' + m.symbol + u'=' + QString::number(m.thresholdUsd);
    QCOMPARE(read, markets);
    QCOMPARE(config.notes, notes);
}

// These rows hold whole files, since the outcome depends on [markets] as well: a liquidation entry
// counts only for a market that is followed.
void TestAppConfig::liquidations_data() {
    QTest::addColumn<QByteArray>("text");          // the whole settings file
    QTest::addColumn<QStringList>("liquidations"); // venue:symbol=threshold
    QTest::addColumn<QStringList>("notes");

    const QString skipped = "[liquidations] %1 is skipped: %2";
    QTest::newRow("no section: off") << QByteArray("[default]\n") << QStringList() << QStringList();
    // There is no [markets] section here, so the default bitmex:XBTUSD is followed and the entry
    // is accepted.
    QTest::newRow("the default market") << QByteArray("[liquidations]\nbitmex:XBTUSD=100000\n")
                                        << QStringList{"bitmex:XBTUSD=100000"} << QStringList();
    QTest::newRow("0 is off") << QByteArray("[liquidations]\nbitmex:XBTUSD=0\n") << QStringList()
                              << QStringList();
    // The order and the thresholds come from [liquidations], not from [markets]: OKX is first,
    // with 50000 and not 500000.
    QTest::newRow("followed markets of several venues")
        << QByteArray("[markets]\nbinance:BTCUSDT=1000000\nokx:BTC-USDT-SWAP=500000\n"
                      "[liquidations]\nokx:BTC-USDT-SWAP=50000\nbinance:BTCUSDT=250000\n")
        << QStringList{"okx:BTC-USDT-SWAP=50000", "binance:BTCUSDT=250000"} << QStringList();
    // Only bitmex:XBTUSD is followed by default, so the bybit entry is skipped with a note and the
    // entry after it is kept.
    QTest::newRow("a market not followed")
        << QByteArray("[liquidations]\nbybit:BTCUSDT=100000\nbitmex:XBTUSD=5\n")
        << QStringList{"bitmex:XBTUSD=5"}
        << QStringList{"[liquidations] bybit:BTCUSDT is skipped: not a market of [markets]"};
    // The market is followed, so this entry passes that check and is refused for its venue
    // instead.
    QTest::newRow("Coinbase has no liquidations")
        << QByteArray("[markets]\ncoinbase:BTC-USD=100000\n[liquidations]\ncoinbase:BTC-USD=1\n")
        << QStringList()
        << QStringList{
               skipped.arg("coinbase:BTC-USD=1", "coinbase has no liquidation channel here")};
    QTest::newRow("bad number") << QByteArray("[liquidations]\nbitmex:XBTUSD=some\n")
                                << QStringList()
                                << QStringList{
                                       skipped.arg("bitmex:XBTUSD=some",
                                                   "the threshold is not a whole number of USD")};
}

void TestAppConfig::liquidations() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, liquidations);
    QFETCH(QStringList, notes);
    const AppConfig config = configOf(text);
    QStringList read;
    for (const tw::MarketConfig& m : config.liquidations)
        read << m.venue + u':' + m.symbol + u'=' + QString::number(m.thresholdUsd);
    QCOMPARE(read, liquidations);
    QCOMPARE(config.notes, notes);
}

void TestAppConfig::caFile_data() {
    // Names what the test puts at the path. "missing" has no branch in the test, so nothing is
    // created for it.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("usable");
    // The body of this file is only 20 characters long, so being usable does not depend on a
    // complete certificate.
    QTest::newRow("PEM certificate") << "pem" << true;
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("not PEM") << "text" << false;
    QTest::newRow("DER bytes") << "der" << false;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("named pipe") << "pipe" << false;
}

void TestAppConfig::caFile() {
    QFETCH(QString, kind);
    QFETCH(bool, usable);
    QTemporaryDir dir;
    const QString path = dir.filePath("ca.pem");
    // The file object ends with the lambda, which flushes and closes it before the settings are
    // read.
    const auto write = [&](const QByteArray& bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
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

    // For the named pipe the check must come back although nobody writes to it; a plain blocking
    // open would wait here for a writer and hang the test.
    const AppConfig config = configOf("[stream]\ncafile=" + path.toUtf8() + "\n");
    if (usable) {
        // A usable file is kept as the path from the settings, not as its contents.
        QCOMPARE(config.stream.caFile, path);
        QVERIFY(config.notes.isEmpty());
    } else {
        // Attempts go on with the system's roots alone.
        QVERIFY(config.stream.caFile.isEmpty());
        QCOMPARE(config.notes,
                 QStringList{
                     QStringLiteral("CA file %1 cannot be read; using the system's trusted roots")
                         .arg(path)});
    }
}

void TestAppConfig::listenerSecret_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QByteArray>("secret");
    // This flag says that the settings hold the marker for the secret store in place of a secret;
    // it is false when there is simply no secret.
    QTest::addColumn<bool>("kept");
    QTest::newRow("none") << QByteArray("[listener]\nport=8080\n") << QByteArray() << false;
    QTest::newRow("set") << QByteArray("[listener]\nsecret=h0rse staple\n")
                         << QByteArray("h0rse staple") << false;
    // The é takes two bytes in UTF-8. The secret is a byte array on both sides, so it is compared
    // without any conversion.
    QTest::newRow("UTF-8 kept as bytes")
        << QByteArray("[listener]\nsecret=clé\n") << QByteArray("clé") << false;
    // An empty secret reads the same as a missing key.
    QTest::newRow("empty: off") << QByteArray("[listener]\nsecret=\n") << QByteArray() << false;
    QTest::newRow("other section") << QByteArray("[stream]\nsecret=x\n") << QByteArray() << false;
    // The marker sets the flag and leaves the secret empty, so its words are not used as a secret.
    // The blanks around "=" do not matter.
    QTest::newRow("in the secret store")
        << QByteArray("[listener]\nsecret = (secret store)\n") << QByteArray() << true;
    // The marker is matched exactly. In other letter case the same words are an ordinary secret,
    // and the flag stays false.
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
    QCOMPARE(config.listener.secretKept, kept);
    // No note repeats it.
    QVERIFY(config.notes.isEmpty());
}

QTEST_APPLESS_MAIN(TestAppConfig)
#include "tst_app_config.moc"
