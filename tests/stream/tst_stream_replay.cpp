// SPDX-License-Identifier: GPL-3.0-or-later
// Tidewatch's stream against a WebSocket server it did not write
// (python3-websockets), replaying the real captures.

#include "StreamFixture.h"
#include "StreamSession.h"
#include "TestCertificates.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <cmath>

using namespace tw::test;

namespace {

const QString Python = QStringLiteral("/usr/bin/python3");
// The directory macros expand to string literals, which the compiler joins with the path that
// follows.
const QString ReplayTool = QStringLiteral(TW_SOURCE_DIR "/tools/replay_server.py");
const QString Trades = QStringLiteral(TW_TEST_DATA_DIR "/exchange/trade_messages.jsonl");
// Sent after the trades but left out of the expected figures: these messages must change neither
// the trade count nor the unreadable count.
const QString Others = QStringLiteral(TW_TEST_DATA_DIR "/exchange/other_messages.jsonl");

// What an independent parser says the trade file holds.
struct Expected {
    // Counts messages, not single trades; one line of the file is one message.
    quint64 readable = 0;
    qint64 contracts = 0;
    QList<QByteArray> unreadable; // no side on the first trade
    int lastPrice = 0;
};

// Works out the figures the stream must reach by reading the file with Qt's JSON parser. A file
// that cannot be opened gives an empty result, which the caller's check for more than 100 messages
// catches.
Expected expectedFrom(const QString& path) {
    Expected e;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return e;
    while (!f.atEnd()) {
        QByteArray line = f.readLine();
        // Stripped because the line is later compared with the diagnostic file, where exactly one
        // CR LF follows the message.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const QJsonArray data = QJsonDocument::fromJson(line).object().value(u"data").toArray();
        if (!data.isEmpty() && !data.first().toObject().contains(u"side")) {
            e.unreadable << line;
            continue;
        }
        // The sizes of one message are added in 32 bits and wrap, as in the reader: 2147483647 + 1
        // becomes -2147483648. Unsigned arithmetic makes the wrap well defined. Only the sum over
        // messages is 64 bits wide.
        std::uint32_t total = 0;
        for (const QJsonValue& trade : data)
            total += static_cast<std::uint32_t>(trade.toObject().value(u"size").toInteger());
        e.contracts += static_cast<std::int32_t>(total);
        ++e.readable;
        // An empty data array keeps the earlier price. nearbyint rounds halves to even by default,
        // so 9124.5 gives 9124.
        if (!data.isEmpty())
            e.lastPrice =
                static_cast<int>(std::nearbyint(data.last().toObject().value(u"price").toDouble()));
    }
    return e;
}

} // namespace

// Starts the replay tool as a separate process, lets the client read the captures from it until
// the tool closes, and compares the counters with those from expectedFrom(). The process is a
// member so that cleanupTestCase() can still end it when a check has left the test early.
class TestStreamReplay : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyTradeArrives();
    void cleanupTestCase();

private:
    TestCertificates certs_;
    std::optional<ServerIdentity> identity_;
    QProcess server_;
};

void TestStreamReplay::initTestCase() {
    // A skip here skips the whole test class, so a machine without Python does not report a
    // failure.
    if (!QFile::exists(Python))
        QSKIP("/usr/bin/python3 is not installed");
    QVERIFY2(certs_.ok(), qPrintable(certs_.error()));
    identity_ = certs_.server(QStringLiteral("replay"), QStringLiteral("localhost"),
                              QStringLiteral("DNS:localhost,IP:127.0.0.1"));
    QVERIFY(identity_);
}

void TestStreamReplay::everyTradeArrives() {
    const Expected expected = expectedFrom(Trades);
    QVERIFY(expected.readable > 100);
    QCOMPARE(expected.unreadable.size(), 1); // the captured settlement trade

    // Only the error output is passed through to the test's own; standard output stays readable,
    // as the port arrives there.
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.start(Python, {ReplayTool, QStringLiteral("--cert"), identity_->certFile,
                           QStringLiteral("--key"), identity_->keyFile, QStringLiteral("--close"),
                           Trades, Others});
    QVERIFY(server_.waitForStarted(30000));
    // Also ends when the tool has exited. The line is then empty, toUShort() gives 0 and the next
    // check reports it, without waiting the full minute.
    QTRY_VERIFY_WITH_TIMEOUT(server_.canReadLine() || server_.state() == QProcess::NotRunning,
                             60000);
    const quint16 port = server_.readLine().trimmed().toUShort();
    QVERIFY2(port != 0, "the replay tool did not report its port");

    tw::StreamConfig stream;
    stream.host = QStringLiteral("127.0.0.1");
    stream.port = port;
    stream.caFile = certs_.caFile();
    StreamFixture fx(stream);
    fx.view.marketPriceShown = true;
    fx.stream.btnConnectClick(nullptr);
    // The tool closes the connection after the last message.
    QTRY_COMPARE_WITH_TIMEOUT(fx.disconnectedRows(), 1, 240000);

    const auto& counters = fx.session().counters();
    QCOMPARE(counters.tradeMessages, expected.readable);
    QCOMPARE(counters.unreadable, 1u);
    QCOMPARE(counters.contracts, expected.contracts);
    QCOMPARE(fx.state.LastMarketPrice, expected.lastPrice);
    QCOMPARE(fx.lastException(), expected.unreadable.first() + "\r\n");
    // The stream must end by the tool's close and not because the client objected to a frame.
    QCOMPARE(fx.session().lastViolation(), tw::ws::Violation::None);
    QCOMPARE(fx.platform.beeps, 0);
}

void TestStreamReplay::cleanupTestCase() {
    if (server_.state() != QProcess::NotRunning) {
        server_.kill();
        server_.waitForFinished(10000);
    }
}

QTEST_MAIN(TestStreamReplay)
#include "tst_stream_replay.moc"
