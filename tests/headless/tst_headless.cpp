// SPDX-License-Identifier: GPL-3.0-or-later
// tidewatch --headless as a server runs it: no DISPLAY, a recording with
// whale orders replayed, a loopback Telegram stand-in receiving what is
// forwarded, status lines in the journal's format, a replay ending the run
// once it has played, and SIGINT ending a live run with the history written.

#include "JournalLine.h"
#include "LoopbackPort.h"
#include "ServiceStandIn.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace {

// The one copy of the token: writeSettings stores it in the secrets file, and the replay test
// searches the program's output and files for the same constant, so the two cannot drift apart.
const QByteArray Token = "555444:HEADLESStokenHEADLESStoken0123";

// Gives one trade message without a line break, because a recording holds one message per line and
// callers add the '\n' themselves. The size is already in USD: trade(500000, "Buy") is reported as
// $500,000 whatever the price of 42000 says. The side goes into the JSON unescaped, so it must be
// a plain word.
QByteArray trade(int size, const char* side) {
    return "{\"table\":\"trade\",\"action\":\"insert\",\"data\":[{\"symbol\":\"XBTUSD\",\"side\":"
           "\"" +
           QByteArray(side) + "\",\"size\":" + QByteArray::number(size) + ",\"price\":42000}]}";
}

// A liquidation order as one line of a recording. The side is that of the forced order, so "Sell"
// closes a long and is reported as "Long liquidated". As with trades, leavesQty counts USD: 250000
// reads as $250,000. Give each order its own id when it should count as a separate one.
QByteArray liquidation(const char* id, int size) {
    return "{\"table\":\"liquidation\",\"action\":\"insert\",\"data\":[{\"orderID\":\"" +
           QByteArray(id) +
           "\",\"symbol\":\"XBTUSD\",\"side\":\"Sell\",\"price\":40000,"
           "\"leavesQty\":" +
           QByteArray::number(size) + "}]}";
}

// QVERIFY returns only from this helper when the file cannot be opened: the test is marked failed
// but its caller runs on. It also needs a void function, so the helper has no result to check. The
// file is flushed and closed on return, before any process is started to read it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Takes the test's own environment and drops whatever could give Qt a display. QT_QPA_PLATFORM
// goes as well, since a platform plugin chosen there could hide that the program still needs a
// screen.
QProcessEnvironment withoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

// whales.ini and the secrets file of a replay: no stream or listener to
// reach, one Telegram destination with the given filter lines.
QString writeSettings(const QTemporaryDir& dir, const QByteArray& sections, const QString& caFile,
                      const QString& telegramUrl, const QByteArray& filters) {
    const QString ini = dir.filePath("whales.ini");
    // The order of the pieces matters. The sections argument lands between [listener] and
    // [forwarding], so it must be empty or hold whole sections ending in a line break. The filters
    // come last and therefore belong to [forward.1]; they must be plain key lines.
    writeFile(ini, "[stream]\nhost=127.0.0.1\nport=" +
                       QByteArray::number(tw::test::closedLoopbackPort()) +
                       "\n[listener]\naddress=127.0.0.1\nport=" +
                       QByteArray::number(tw::test::closedLoopbackPort()) + "\n" + sections +
                       "[forwarding]\ncafile=" + caFile.toUtf8() +
                       "\ndestinations=forward.1\n[forward.1]\nservice=telegram\nurl=" +
                       telegramUrl.toUtf8() + "\nchat=42\n" + filters);
    const QString secrets = dir.filePath("forwarding-secrets.json");
    // The key has to be the destination's section name in the ini, here forward.1, for the token
    // to be matched to it.
    writeFile(secrets, "{\"forward.1\": \"" + Token + "\"}");
    // The file holds a token, so only its owner may read or write it. This must follow the write,
    // because the file has to exist before its permissions can be set.
    QFile::setPermissions(secrets, QFile::ReadOwner | QFile::WriteOwner);
    return ini;
}

// Only begins the start: callers check waitForStarted and set a guard that ends the process. The
// caller owns the process and the folder, and the folder must outlive the run. With the working
// directory set there, files written under a relative path stay in the temporary folder.
void startReplay(QProcess& tidewatch, const QTemporaryDir& dir, const QString& ini,
                 const QString& replay) {
    tidewatch.setProcessEnvironment(withoutDisplay());
    tidewatch.setWorkingDirectory(dir.path());
    tidewatch.start(TW_PROGRAM,
                    {"--config", ini, "--headless", "--replay", replay, "--speed", "0"});
}

// The history as --export-history writes it; empty when that fails.
QByteArray exportedHistory(const QTemporaryDir& dir, const QString& ini) {
    // A second run of the program with the same settings, so it finds the history the first run
    // left. Both callers wait for the first run to end before they ask for it.
    QProcess exporter;
    exporter.setProcessEnvironment(withoutDisplay());
    exporter.start(TW_PROGRAM, {"--config", ini, "--export-history", dir.filePath("h.csv")});
    // A program that did not start, took over 20 s or gave an exit code other than 0 yields an
    // empty array. The callers look for text in the rows, so that failure shows up there.
    if (!exporter.waitForFinished(20000) || exporter.exitCode() != 0)
        return {};
    QFile csv(dir.filePath("h.csv"));
    return csv.open(QIODevice::ReadOnly) ? csv.readAll() : QByteArray();
}

} // namespace

class TestHeadless : public QObject {
    Q_OBJECT

    tw::test::TestCertificates certs_;

private slots:
    // The rows fix how a window's list row becomes one journal line. A caption that is a time is
    // dropped and the sub-items are joined with single spaces, even where one ends in a space
    // ("for alerts "). A caption that is text stays, and its "..." fillers go.
    void statusLines_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("subItems");
        QTest::addColumn<bool>("captionIsTime");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("listener") << "1/1/27 1:00:00 AM"
                                  << QStringList{"Socket", "listening", "for alerts ", "on port 80"}
                                  << true
                                  << QByteArray("<6>Socket listening for alerts on port 80\n");
        QTest::newRow("summary") << "1/1/27 1:00:00 AM"
                                 << QStringList{"0:00:11", "500,004.00", "0.00", "Bullish"} << true
                                 << QByteArray("<6>0:00:11 500,004.00 0.00 Bullish\n");
        // The prefix is the journal's priority, 6 for information and 4 for a warning. It does not
        // follow from captionIsTime: this row and the two forwarding rows below are all warnings,
        // though only this one has a text caption.
        QTest::newRow("disconnect") << "Disconnected..." << QStringList{"...", "...", "...", "..."}
                                    << false << QByteArray("<4>Disconnected...\n");
        QTest::newRow("forwarding stopped")
            << "t" << QStringList{"Forwarding to Telegram stopped: 401 Unauthorized"} << true
            << QByteArray("<4>Forwarding to Telegram stopped: 401 Unauthorized\n");
        QTest::newRow("forwarding waits")
            << "t" << QStringList{"Forwarding to Webhook forward.3 waits: the keyring is locked."}
            << true
            << QByteArray("<4>Forwarding to Webhook forward.3 waits: the keyring is locked.\n");
        // The journal takes a <N> at the start of a line as its priority, so a line break inside a
        // signal's text could begin an entry of its own. The break has to come out as a space,
        // which leaves <3> as harmless text in mid-line.
        QTest::newRow("a signal cannot forge a line")
            << "t" << QStringList{"TRADINGVIEW", "SIGNAL", "LONG", "go\n<3>fake"} << true
            << QByteArray("<6>TRADINGVIEW SIGNAL LONG go <3>fake\n");
    }
    void statusLines() {
        QFETCH(QString, caption);
        QFETCH(QStringList, subItems);
        QFETCH(bool, captionIsTime);
        QTEST(tw::journalLine(caption, subItems, captionIsTime), "line");
    }

    // The rows cover the rounding and the tier limits. 1250000.4 is written as $1,250,000, and a
    // price keeps its decimals but gains none (96,000 and 0.0123). A tier includes its own limit:
    // 250000 is tier 250k and 10000000 is tier 10M. An order below the lowest tier, such as 60000,
    // has no tier part at all, and a single fill is written "1 fill".
    void whaleLines_data() {
        QTest::addColumn<QString>("venue");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("buy");
        QTest::addColumn<double>("usd");
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("fills");
        QTest::addColumn<QByteArray>("line");
        // clang-format off
        QTest::newRow("binance") << "binance" << "BTCUSDT" << true << 1250000.4 << 96393.3 << 13
            << QByteArray("<6>Whale Buy $1,250,000 Binance BTCUSDT @ 96,393.3, 13 fills, tier 1M\n");
        QTest::newRow("okx sell") << "okx" << "BTC-USDT-SWAP" << false << 250000.0 << 96000.0 << 2
            << QByteArray("<6>Whale Sell $250,000 OKX BTC-USDT-SWAP @ 96,000, 2 fills, tier 250k\n");
        QTest::newRow("one fill") << "bitmex" << "XBTUSD" << true << 10000000.0 << 42000.5 << 1
            << QByteArray("<6>Whale Buy $10,000,000 BitMEX XBTUSD @ 42,000.5, 1 fill, tier 10M\n");
        QTest::newRow("below the tiers") << "coinbase" << "ETH-USD" << false << 60000.0 << 3300.25 << 4
            << QByteArray("<6>Whale Sell $60,000 Coinbase ETH-USD @ 3,300.25, 4 fills\n");
        QTest::newRow("small price") << "bybit" << "1000PEPEUSDT" << true << 150000.0 << 0.0123 << 7
            << QByteArray("<6>Whale Buy $150,000 Bybit 1000PEPEUSDT @ 0.0123, 7 fills, tier 100k\n");
        // clang-format on
    }
    void whaleLines() {
        QFETCH(QString, venue);
        QFETCH(QString, symbol);
        QFETCH(bool, buy);
        QFETCH(double, usd);
        QFETCH(double, price);
        QFETCH(int, fills);
        tw::TakerOrder order;
        order.venue = venue.toStdString();
        order.symbol = symbol.toStdString();
        order.side = buy ? tw::TakerSide::Buy : tw::TakerSide::Sell;
        order.usd = usd;
        order.price = price;
        order.fills = static_cast<std::uint32_t>(fills);
        const tw::radar::SizeTiers tiers;
        // The tier is looked up with the default limits for BTC in every row, also for the ETH and
        // PEPE symbols, so the expected tiers depend on the amount alone.
        QTEST(tw::whaleJournalLine(order, tiers.tierOf("BTC", usd)), "line");
    }

    void replaysAndForwardsWithoutADisplay() {
        QVERIFY2(certs_.ok(), qPrintable(certs_.error()));
        const auto identity = certs_.server("localhost", "localhost", "DNS:localhost");
        QVERIFY(identity);
        tw::test::ServiceStandIn telegram(*identity);
        QTemporaryDir dir;
        const QString ini =
            writeSettings(dir, {}, certs_.caFile(), telegram.baseUrl(), "level=1\n");
        const QString replay = dir.filePath("session.jsonl");
        // Two large orders between two small trades. The Bears figure expected below, $150,020, is
        // the sells of 150000 and 20 together, so the last trade must fall inside the window
        // although it is far too small to be reported by itself.
        writeFile(replay, trade(100, "Buy") + '\n' + trade(500000, "Buy") + '\n' +
                              trade(150000, "Sell") + '\n' + trade(20, "Sell") + '\n');

        QProcess tidewatch;
        startReplay(tidewatch, dir, ini, replay);
        QVERIFY(tidewatch.waitForStarted());
        const auto stop = qScopeGuard([&] {
            tidewatch.kill();
            tidewatch.waitForFinished();
        });
        // The whale orders at once, the summary when the window closes (about 11 s).
        const auto texts = [&] {
            // Built anew on each call, so the wait below sees requests that arrived since the last
            // try, and a failure prints what had come by then.
            QStringList all;
            for (const auto& r : telegram.requests)
                all << QJsonDocument::fromJson(r.body).object().value("text").toString();
            return all.join('\n');
        };
        // Waits for the message that comes last. Once the summary is there, the two whale messages
        // must be too, so they are checked without a wait of their own.
        QTRY_VERIFY2_WITH_TIMEOUT(texts().contains("Whale window:"), qPrintable(texts()), 30000);
        QVERIFY2(texts().contains(" UTC Whale Buy $500,000 on XBTUSD, level 2"), qPrintable(texts()));
        QVERIFY2(texts().contains(" UTC Whale Sell $150,000 on XBTUSD, level 1"), qPrintable(texts()));
        QVERIFY2(texts().contains("Whale window: Bulls $500,006 vs Bears $150,020, Bullish"),
                 qPrintable(texts()));

        // The replay played and its window summed up and forwarded: the run ends.
        // Bounded by the forwarding wait (one request timeout) with room for a slow sanitizer run.
        QVERIFY(tidewatch.waitForFinished(60000));
        // Checked before the exit code, which means nothing when the process crashed.
        QCOMPARE(tidewatch.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tidewatch.exitCode(), 0);
        const QByteArray err = tidewatch.readAllStandardError();
        QVERIFY2(err.contains("<6>Replay started: "), err.constData());
        QVERIFY2(err.contains("<6>Replay ended: 4 messages played from "), err.constData());
        QVERIFY2(err.contains("<6>Tidewatch stopped\n"), err.constData());
        // A plain QVERIFY, so that a failure does not print the output with the token in it. The
        // file check further down likewise names only the file.
        QVERIFY(!err.contains(Token));
        // The output ends in a line break, so the split leaves an empty last piece; that is why an
        // empty line passes. Any other line must open with a one-digit priority such as <6>, or
        // the journal would file it under a default one.
        for (const QByteArray& line : err.split('\n'))
            QVERIFY2(line.isEmpty() || (line.startsWith('<') && line.at(2) == '>'),
                     line.constData());

        // The history holds the summary row, and no file but the secrets the token.
        const QByteArray rows = exportedHistory(dir, ini);
        // The export also writes h.csv into the folder, so it has to come before the loop over the
        // files for that file to be searched as well.
        QVERIFY2(rows.contains("Bullish") && rows.contains("Replay ended"), rows.constData());
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            if (name != "forwarding-secrets.json") {
                QFile f(dir.filePath(name));
                QVERIFY(f.open(QIODevice::ReadOnly));
                QVERIFY2(!f.readAll().contains(Token), qPrintable(name));
            }
    }

    // A batch run waits for the replay: it ends by itself once the file has
    // played and its last whale window is summed up (0), or at once when
    // the file cannot be read (1).
    void replayEndsTheRun_data() {
        QTest::addColumn<QByteArray>("sections");
        QTest::addColumn<QByteArray>("replay"); // empty: no such file; "/": a folder
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArrayList>("lines"); // in this order
        // Expected last in every row: a run whose file could not be read ends in the same orderly
        // way and differs only in its exit code.
        const QByteArray stopped = "<6>Tidewatch stopped\n";
        QTest::newRow("no whale") << QByteArray() << trade(100, "Buy") + '\n'
                                  << 0
                                  << QByteArrayList{"<6>Replay ended: 1 message played", stopped};
        // The order of 500000 is reported under tier 250k, the highest default limit it reaches,
        // since the next one is 1M. Its line comes before "Replay ended", and the window's summary
        // after it: the run outlasts the file until the window closes.
        QTest::newRow("a whale window")
            << QByteArray() << trade(500000, "Buy") + '\n' + trade(20, "Sell") + '\n'
            << 0
            << QByteArrayList{"<6>Whale Buy $500,000 BitMEX XBTUSD @ 42,000, 1 fill, tier 250k\n",
                              "<6>Replay ended: 2 messages played", " Bullish\n", stopped};
        // The venue's order is still being grouped when the file ends.
        QTest::newRow("a venue's order at the end")
            << QByteArray("[markets]\nbinance:BTCUSDT=100000\n")
            << QByteArray("1767225600000\tbinance\t{\"stream\":\"btcusdt@aggTrade\",\"data\":{"
                          "\"e\":\"aggTrade\",\"E\":1767225600005,\"a\":1,\"s\":\"BTCUSDT\","
                          "\"p\":\"90000.0\",\"q\":\"2\",\"f\":10,\"l\":10,\"T\":1767225600000,"
                          "\"m\":false}}\n")
            << 0
            << QByteArrayList{"<6>Replay ended: 1 message played",
                              "<6>Whale Buy $180,000 Binance BTCUSDT @ 90,000, 1 fill, tier 100k\n",
                              " Bullish\n", stopped};
        // Several markets: the summary's numbers are named, with the asset and markets.
        QTest::newRow("several markets")
            << QByteArray("[markets]\nbitmex:XBTUSD=100000\nbinance:BTCUSDT=100000\n")
            << QByteArray("1767225600000\tbinance\t{\"stream\":\"btcusdt@aggTrade\",\"data\":{"
                          "\"e\":\"aggTrade\",\"E\":1767225600005,\"a\":1,\"s\":\"BTCUSDT\","
                          "\"p\":\"90000.0\",\"q\":\"2\",\"f\":10,\"l\":10,\"T\":1767225600000,"
                          "\"m\":false}}\n")
            << 0
            << QByteArrayList{"<6>Whale Buy $180,000 Binance BTCUSDT @ 90,000, 1 fill, tier 100k\n",
                              " 180,002.00 0.00 Bullish Binance BTCUSDT\n", // as before
                              "<6>Whale window BTC 00:00:",
                              ": bought $180,002, sold $0, Bullish (Binance BTCUSDT)\n", stopped};
        // [tiers] names the tier of the asset's orders.
        QTest::newRow("own tiers")
            << QByteArray("[tiers]\nBTC=50k 400k\n")
            << trade(500000, "Buy") + '\n' + trade(20, "Sell") + '\n'
            << 0
            << QByteArrayList{"<6>Whale Buy $500,000 BitMEX XBTUSD @ 42,000, 1 fill, tier 400k\n",
                              stopped};
        QTest::newRow("no such file") << QByteArray() << QByteArray() << 1
                                      << QByteArrayList{"<4>Replay failed: cannot read ", stopped};
        // The path exists but is a folder, which must give the same message and exit code as a
        // path that does not exist.
        QTest::newRow("a folder") << QByteArray() << QByteArray("/") << 1
                                  << QByteArrayList{"<4>Replay failed: cannot read ", stopped};
    }
    void replayEndsTheRun() {
        QFETCH(QByteArray, sections);
        QFETCH(QByteArray, replay);
        QTemporaryDir dir;
        const QString ini = dir.filePath("whales.ini");
        writeFile(ini, "[stream]\nhost=127.0.0.1\nport=" +
                           QByteArray::number(tw::test::closedLoopbackPort()) +
                           "\n[listener]\naddress=127.0.0.1\nport=" +
                           QByteArray::number(tw::test::closedLoopbackPort()) + "\n" + sections);
        QString file = dir.filePath("session.txt");
        // An empty replay matches neither branch, so nothing is made and the program is handed a
        // path that does not exist.
        if (replay == "/")
            QVERIFY(QDir(dir.path()).mkdir("session.txt"));
        else if (!replay.isEmpty())
            writeFile(file, replay);

        QProcess tidewatch;
        startReplay(tidewatch, dir, ini, file);
        QVERIFY(tidewatch.waitForStarted());
        const auto stop = qScopeGuard([&] {
            tidewatch.kill();
            tidewatch.waitForFinished();
        });
        // A whale window closes after about 11 s.
        QVERIFY(tidewatch.waitForFinished(60000));
        QCOMPARE(tidewatch.exitStatus(), QProcess::NormalExit);
        const QByteArray err = tidewatch.readAllStandardError();
        QFETCH(int, exitCode);
        // QVERIFY2 instead of a comparison, so that a wrong exit code prints the program's whole
        // output, which usually tells why.
        QVERIFY2(tidewatch.exitCode() == exitCode, err.constData());
        qsizetype at = 0;
        QFETCH(QByteArrayList, lines);
        for (const QByteArray& line : lines) {
            // Each search begins where the previous match began, so the expected pieces must
            // appear in this order, while other output between them is ignored. In the venue row,
            // "Replay ended" is found first and the Whale Buy line only counts after it. Because
            // the search resumes at the start of a match and not behind it, listing the same piece
            // twice would not prove that it was written twice.
            at = err.indexOf(line, at);
            QVERIFY2(at >= 0,
                     QByteArray(line + " missing or out of order in:\n" + err).constData());
        }
    }

    // Liquidations reach the journal, the history and the phone as in the
    // window: one line and one message when a cascade starts, its row kept
    // up to date as it grows, and nothing below the market's threshold.
    void followsLiquidations() {
        QVERIFY2(certs_.ok(), qPrintable(certs_.error()));
        const auto identity = certs_.server("localhost", "localhost", "DNS:localhost");
        QVERIFY(identity);
        tw::test::ServiceStandIn telegram(*identity);
        QTemporaryDir dir;
        // The market's threshold of 100000 is what sorts the orders here; liquidation_usd=0 in the
        // destination adds no higher limit for the phone.
        const QString ini =
            writeSettings(dir, "[liquidations]\nbitmex:XBTUSD=100000\n", certs_.caFile(),
                          telegram.baseUrl(), "level=0\nliquidations=1\nliquidation_usd=0\n");
        const QString replay = dir.filePath("session.jsonl");
        // Orders a and c pass the threshold and b, with 50000, does not. The history must
        // therefore show 2 orders and 250000 + 150000 = 400000, while the journal and the phone
        // report only the first order, $250,000.
        writeFile(replay, liquidation("a", 250000) + '\n' + liquidation("b", 50000) + '\n' +
                              liquidation("c", 150000) + '\n' + trade(20, "Buy") + '\n');

        QProcess tidewatch;
        startReplay(tidewatch, dir, ini, replay);
        QVERIFY(tidewatch.waitForStarted());
        const auto stop = qScopeGuard([&] {
            tidewatch.kill();
            tidewatch.waitForFinished();
        });
        QByteArray err;
        // Reading empties the process's buffer, so each try adds to err what is new. Searching
        // only the latest piece could miss text split between two reads and would lose the earlier
        // lines that are checked later.
        QTRY_VERIFY_WITH_TIMEOUT((err += tidewatch.readAllStandardError()).contains("Replay ended"),
                                 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!telegram.requests.isEmpty(), 30000);
        // What was forwarded has gone before the run ends by itself.
        QTRY_COMPARE_WITH_TIMEOUT(tidewatch.state(), QProcess::NotRunning, 30000);
        QCOMPARE(tidewatch.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tidewatch.exitCode(), 0);
        // Picks up what was written between the last read and the end of the process, so the count
        // of "liquidated" below covers the whole run.
        err += tidewatch.readAllStandardError();

        // Exact only because the program has ended: a second message for the same cascade would
        // have arrived by now. It also makes sure there is a first request to read.
        QCOMPARE(telegram.requests.size(), 1);
        const QString text = QJsonDocument::fromJson(telegram.requests.front().body)
                                 .object()
                                 .value("text")
                                 .toString();
        QVERIFY2(text.contains("Liquidation Long $250,000"), qPrintable(text));
        QCOMPARE(err.count("liquidated"), 1);
        QVERIFY2(err.contains("<6>Long liquidated $250,000 40,000.00\n"), err.constData());

        // Matches only the start of the amount, so the row's number format after the 400 is left
        // open.
        const QByteArray rows = exportedHistory(dir, ini);
        QVERIFY2(rows.contains("Longs liquidated: 2 orders, 400"), rows.constData());
    }

    // SIGINT too ends the run cleanly, with the recording of a live stream
    // written to its last message.
    void listenerDiagnosticsAsInTheWindow() {
        // Starts the program with no replay and talks to its signal listener over real sockets,
        // once from an address outside the allow-list and once with a body announced as too large,
        // then looks for the log line of each. SIGTERM ends this run.
        QTemporaryDir dir;
        const QString ini = dir.filePath("whales.ini");
        // Kept in a variable because the settings and the sending sockets must name the same port.
        const quint16 port = tw::test::closedLoopbackPort();
        writeFile(ini, "[default]\nautoconnect=0\n[stream]\nhost=127.0.0.1\nport=" +
                           QByteArray::number(tw::test::closedLoopbackPort()) +
                           "\n[listener]\naddress=127.0.0.1\nport=" + QByteArray::number(port) +
                           "\nallow=127.0.0.1/32\n");
        QProcess tidewatch;
        QProcessEnvironment env = withoutDisplay();
        // Debug messages of this logging category are needed for the checks at the end; the rule
        // is passed through the environment, so the settings file stays out of it.
        env.insert("QT_LOGGING_RULES", "tidewatch.debugger=true");
        tidewatch.setProcessEnvironment(env);
        tidewatch.setWorkingDirectory(dir.path());
        tidewatch.start(TW_PROGRAM, {"--config", ini, "--headless"});
        QVERIFY(tidewatch.waitForStarted());
        const auto stop = qScopeGuard([&] {
            tidewatch.kill();
            tidewatch.waitForFinished();
        });
        const auto send = [port](const char* from, const QByteArray& bytes) {
            QTcpSocket socket;
            socket.bind(QHostAddress(QString::fromLatin1(from)));
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (!socket.waitForConnected(1000))
                return false;
            socket.write(bytes);
            // Served or turned away, the listener closes the connection.
            return QTest::qWaitFor(
                [&] {
                    // The answer is thrown away; only the closing of the connection counts.
                    socket.readAll();
                    return socket.state() == QAbstractSocket::UnconnectedState;
                },
                10000);
        };
        // Repeated because a started process may not be listening yet. Once this has gone through
        // the listener is up, so the next request gets a single try.
        QTRY_VERIFY_WITH_TIMEOUT(send("127.0.0.2", "POST {\"signal\":\"long\"}\r\n"), 30000);
        // Announces 99999 bytes, over the limit of 65536, and sends none of them, so the listener
        // has to decide by the header alone.
        QVERIFY(send("127.0.0.1", "POST / HTTP/1.1\r\nContent-Length: 99999\r\n\r\n"));
        ::kill(pid_t(tidewatch.processId()), SIGTERM);
        QVERIFY(tidewatch.waitForFinished(20000));
        const QByteArray err = tidewatch.readAllStandardError();
        // The lines the window writes, in its category and words.
        for (const QByteArray& line :
             {QByteArray("tidewatch.debugger: I am \""),
              QByteArray("tidewatch.debugger: IP: 127.0.0.1\r\n"),
              QByteArray("tidewatch.debugger: Signal listener: refused 127.0.0.2, not in the "
                         "allow-list\n"),
              QByteArray("tidewatch.debugger: Signal listener: the body from 127.0.0.1 was not "
                         "read (over 65536 bytes)\n")})
            QVERIFY2(err.contains(line), err.constData());
    }

    void interruptWritesTheRecording() {
        if (!QFile::exists("/usr/bin/python3"))
            QSKIP("/usr/bin/python3 is not installed");
        QVERIFY2(certs_.ok(), qPrintable(certs_.error()));
        const auto identity = certs_.server("stream", "localhost", "DNS:localhost,IP:127.0.0.1");
        QVERIFY(identity);
        QProcess server;
        server.setStandardErrorFile(QProcess::nullDevice()); // its trace when the client goes
        // With --loop the messages do not run out, so the stream is still flowing when the signal
        // arrives, however slow the machine is.
        server.start("/usr/bin/python3",
                     {TW_SOURCE_DIR "/tools/replay_server.py", "--cert", identity->certFile,
                      "--key", identity->keyFile, "--interval", "0.02", "--loop",
                      TW_TEST_DATA_DIR "/exchange/trade_messages.jsonl"});
        // Declared before the client's guard and so run after it: on the way out the client is
        // ended first, then the server.
        const auto stopServer = qScopeGuard([&] {
            server.kill();
            server.waitForFinished();
        });
        // Also stops waiting when the server has died, so a broken start fails at the port check
        // below and not after a full minute.
        QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine() || server.state() == QProcess::NotRunning,
                                 60000);
        // The server's first line of output is the port it listens on. Anything that is not a
        // valid port number, an empty line included, converts to 0 and fails the next check.
        const QByteArray port = server.readLine().trimmed();
        QVERIFY(port.toUShort() != 0);

        QTemporaryDir dir;
        const QString ini = dir.filePath("whales.ini");
        writeFile(ini, "[stream]\nhost=127.0.0.1\nport=" + port + "\ncafile=" +
                           certs_.caFile().toUtf8() + "\n[listener]\naddress=127.0.0.1\nport=" +
                           QByteArray::number(tw::test::closedLoopbackPort()) + "\n");
        const QString recording = dir.filePath("rec.txt");
        QProcess tidewatch;
        tidewatch.setProcessEnvironment(withoutDisplay());
        tidewatch.start(TW_PROGRAM, {"--config", ini, "--headless", "--record", recording});
        QVERIFY(tidewatch.waitForStarted());
        const auto stop = qScopeGuard([&] {
            tidewatch.kill();
            tidewatch.waitForFinished();
        });
        // The first periodic write shows the stream is flowing.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(recording).size() > 0, 30000);
        ::kill(pid_t(tidewatch.processId()), SIGINT);
        // The process must end by itself after the signal; the guard's kill would leave no chance
        // to finish the recording.
        QVERIFY(tidewatch.waitForFinished(20000));
        QCOMPARE(tidewatch.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tidewatch.exitCode(), 0);
        const QByteArray err = tidewatch.readAllStandardError();
        QVERIFY2(err.contains("<6>Tidewatch stopped\n"), err.constData());

        QFile file(recording);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray recorded = file.readAll();
        QVERIFY(recorded.endsWith('\n')); // no message cut short
        // Trimmed first, or the final line break would leave an empty last element that fails the
        // check of each line.
        const QList<QByteArray> lines = recorded.trimmed().split('\n');
        QVERIFY(lines.size() >= 2);
        // Each line needs something before its tab, where the time stands, and a JSON message; a
        // tab at position 0 would mean a missing time.
        for (const QByteArray& line : lines)
            QVERIFY2(line.indexOf('\t') > 0 && line.contains('{'), line.constData());
    }
};

// Runs the tests on a QCoreApplication, so the test program needs no display either, while still
// having the event loop that the waits, sockets and processes use.
QTEST_GUILESS_MAIN(TestHeadless)
#include "tst_headless.moc"
