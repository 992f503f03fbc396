// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameBuilder.h"
#include "StreamFixture.h"
#include "StreamSession.h"
#include "TestCertificates.h"
#include "TlsTestServer.h"

#include <QDateTime>
#include <QLocale>
#include <QSslSocket>
#include <QTest>
#include <QTimer>

using namespace tw::test;

namespace {

// Upper limit in milliseconds for the waits on TLS and network events. The waits end as soon as
// their condition holds, so a passing run does not spend this time; only a failing one does.
constexpr int LongWait = 30000;

// Builds the text that clientFrames() gives for a close frame: the opcode in decimal, a colon,
// then the payload. The status goes high byte first, as WebSocket sends it: 1000 is 0x03E8, so the
// payload is the bytes 03 and E8. The length 2 is passed explicitly because the two bytes are not
// a terminated string.
QByteArray closeFrameStatus(std::uint16_t code) {
    const char status[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    return "8:" + QByteArray(status, 2);
}

} // namespace

// Runs the stream client over real sockets against a TLS server living in the same process, so one
// event loop serves both ends. A test first scripts the server (answer, stream, piece size,
// closing), then builds a fixture aimed at its port, starts the connection by the button or the
// retry tick, and waits with the QTRY macros, which keep that loop turning. Timer handlers are
// called directly instead of waiting out their intervals. What the client sent is read from the
// server, what it made of the input from the fixture's state, view and counters.
class TestStreamConnection : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void retryRebuildsTheUrlAndKeepsTheButton();
    void connectClickEntersConnecting();
    void connectWhileBusyBeepsAndGoesOn();
    void writeWithoutConnectionBeeps();
    void writesTheUpgradeRequest();
    void framing_data();
    void framing();
    void answersPingWithPong();
    void answersCloseAndRetries();
    void closeMidFrameDropsTheCutMessage();
    void noUpgradeAnswerIsClosedAfterTenSeconds();
    void answerWithoutSwitchIsNotRead();
    void retryWaitsAsTheRefusalAsks_data();
    void retryWaitsAsTheRefusalAsks();
    void stallSendsPingThenCloses();
    void streamKeepsTheIdleTimerArmed();
    void protocolViolationCloses_data();
    void protocolViolationCloses();
    void certificate_data();
    void certificate();

private:
    // Configuration for a local server whose certificate is checked against the test CA. The host
    // is also the name the certificate has to match, which is why certificate() passes "localhost"
    // and the other tests keep the address.
    tw::StreamConfig streamTo(quint16 port, const QString& host = QStringLiteral("127.0.0.1")) {
        tw::StreamConfig c;
        c.host = host;
        c.port = port;
        c.caFile = certs_.caFile();
        return c;
    }
    // Connects and waits until the reader is installed.
    bool connectAndRead(StreamFixture& fx, TlsTestServer& server) {
        // The wait also ends when the client has gone, so a failed connection is reported at once
        // and not after LongWait. As that makes the wait succeed in both cases, CanReceiveJson is
        // tested once more to tell them apart.
        fx.stream.btnConnectClick(nullptr);
        return QTest::qWaitFor([&] { return fx.state.CanReceiveJson || server.clientGone; },
                               LongWait) &&
               fx.state.CanReceiveJson;
    }

    TestCertificates certs_;
    // Server certificate shared by the tests that need a valid one. They dereference it without a
    // check, relying on initTestCase(): when that fails, Qt Test runs none of the test functions.
    std::optional<ServerIdentity> good_;
};

void TestStreamConnection::initTestCase() {
    QVERIFY2(certs_.ok(), qPrintable(certs_.error()));
    good_ = certs_.server(QStringLiteral("good"), QStringLiteral("localhost"),
                          QStringLiteral("DNS:localhost,IP:127.0.0.1"));
    QVERIFY2(good_, qPrintable(certs_.error()));
}

// Calls the retry tick by hand on a port where nothing listens. Unlike a click on the button, the
// tick must leave the button and the contract box as they are, while it resets the counter and the
// reading state just as the click does.
void TestStreamConnection::retryRebuildsTheUrlAndKeepsTheButton() {
    StreamFixture fx(streamTo(closedLoopbackPort()));
    // These values are the opposite of what a click sets, so a tick that went through the click's
    // path would show in the checks below.
    fx.view.connectEnabled = true;
    fx.view.contractReadOnly = false;
    fx.state.TotalPurchaseCounterReset = 7;
    fx.state.CanReceiveJson = true;
    // Emptied so that the URL found afterwards can only have been built by the tick.
    fx.state.TradeCouple.clear();
    fx.view.symbol = QStringLiteral("ETHUSD"); // the URL follows the box's text
    fx.stream.BitmexReconnectTimer(fx.stream.BitmexReconnect);
    QCOMPARE(fx.state.TradeCouple,
             QStringLiteral("wss://127.0.0.1/realtime?subscribe=trade:ETHUSD"));
    QVERIFY(fx.view.connectEnabled);
    QVERIFY(!fx.view.contractReadOnly);
    QCOMPARE(fx.state.TotalPurchaseCounterReset, 0);
    QVERIFY(!fx.state.CanReceiveJson);
    QVERIFY(!fx.session().reading());
    // The refusal arrives through the event loop, so the checks above see the state before it and
    // the one below the state after it.
    QTRY_COMPARE_WITH_TIMEOUT(fx.disconnectedRows(), 1, LongWait);
    // Refused before TCP stood: the system's roots were never loaded.
    QVERIFY(!fx.session().contextBuilt());
}

// Checks the click in two stages: what has changed when the handler returns, before the event loop
// has run, and what holds once the server has the request.
void TestStreamConnection::connectClickEntersConnecting() {
    TlsTestServer server(*good_);
    // Without an answer the session stays between request and switch, where the second group of
    // checks can look at it.
    server.answerRequest = false;
    StreamFixture fx(streamTo(server.port()));
    fx.state.TotalPurchaseCounterReset = 3;
    // Started so that the click has a running retry to stop. Left running, it could begin a second
    // attempt during this one.
    fx.stream.BitmexReconnect->start();
    fx.stream.btnConnectClick(nullptr);
    QVERIFY(!fx.view.connectEnabled);
    QVERIFY(fx.view.contractReadOnly);
    QVERIFY(!fx.stream.BitmexReconnect->isActive());
    QVERIFY(!fx.state.CanReceiveJson);
    QCOMPARE(fx.state.TotalPurchaseCounterReset, 0);
    QVERIFY(!fx.session().reading());
    QVERIFY(!fx.session().framing());
    // The TLS context is built when TCP stands, not at the click.
    QVERIFY(!fx.session().contextBuilt());
    // Upgrading: framing on once the request is written, the answer awaited.
    QTRY_VERIFY_WITH_TIMEOUT(!server.request.isEmpty(), LongWait);
    QVERIFY(fx.session().contextBuilt());
    QCOMPARE(fx.session().socket().sslConfiguration().peerVerifyMode(), QSslSocket::VerifyPeer);
    QVERIFY(fx.session().framing());
    // The answer has its own limit of ten seconds. The handler behind this timer is exercised in
    // noUpgradeAnswerIsClosedAfterTenSeconds().
    QVERIFY(fx.session().upgradeTimer().isActive());
    QCOMPARE(fx.session().upgradeTimer().interval(), 10000);
    QVERIFY(!fx.state.CanReceiveJson);
    QCOMPARE(fx.disconnectedRows(), 0);
}

// A click during a live connection must do no more than beep: the socket stays connected, the
// server sees no second connection and no disconnected row is added.
void TestStreamConnection::connectWhileBusyBeepsAndGoesOn() {
    TlsTestServer server(*good_);
    StreamFixture fx(streamTo(server.port()));
    QVERIFY(connectAndRead(fx, server));
    fx.view.connectEnabled = true; // as after an attempt started by the timer
    fx.stream.btnConnectClick(nullptr);
    QCOMPARE(fx.platform.beeps, 1);
    QCOMPARE(server.connections, 1);
    QVERIFY(fx.session().socket().state() == QAbstractSocket::ConnectedState);
    QCOMPARE(fx.disconnectedRows(), 0);
}

// Shows that a write without a connection beeps once and is otherwise dropped. The beeps add up,
// so the exception handler's single write takes the count from nine to ten.
void TestStreamConnection::writeWithoutConnectionBeeps() {
    StreamFixture fx(streamTo(closedLoopbackPort()));
    fx.stream.WebSocketsSessionConnected(0);
    QCOMPARE(fx.platform.beeps, 9); // each of the nine writes
    fx.stream.WebSocketsException(std::runtime_error("x"));
    QCOMPARE(fx.platform.beeps, 10);
}

// Compares the whole request byte for byte, so header order, spelling and line ends are all fixed
// by this test.
void TestStreamConnection::writesTheUpgradeRequest() {
    TlsTestServer server(*good_);
    StreamFixture fx(streamTo(server.port()));
    QVERIFY(connectAndRead(fx, server));
    // The request line carries the full wss URL without a port, while the Host header has the port
    // the test server was given, which differs from run to run.
    const QByteArray expected = "GET wss://127.0.0.1/realtime?subscribe=trade:XBTUSD HTTP/1.1\r\n"
                                "Host: 127.0.0.1:" +
                                QByteArray::number(server.port()) +
                                "\r\n"
                                "Upgrade: WebSocket\r\n"
                                "Connection: Upgrade\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                "Origin: http://example.com\r\n"
                                "Sec-WebSocket-Protocol: chat, superchat\r\n"
                                "Sec-WebSocket-Version: 13\r\n"
                                "\r\n";
    QCOMPARE(server.request, expected);
    QVERIFY(!fx.view.connectEnabled);
    // Once the switch is accepted the two timers change places: the wait for the answer is over
    // and the watch for silence begins.
    QVERIFY(fx.session().idleTimer().isActive());
    QCOMPARE(fx.session().idleTimer().interval(), 5000);
    QVERIFY(!fx.session().upgradeTimer().isActive());
}

// Each row gives the server's answer, the bytes after it, how they are cut into writes, and the
// expected totals. A piece size of 0 sends the answer and the stream together. The contracts are
// written as qint64 because Qt Test wants the value's type to match the column's exactly.
void TestStreamConnection::framing_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("pieceSize");
    QTest::addColumn<int>("trades");
    QTest::addColumn<int>("lastPrice");
    QTest::addColumn<qint64>("contracts");

    // Four trades of 1, 2, 3 and 4 contracts, hence 10, with frames between them that must not
    // count: a ping, a text that is no trade and a binary frame. The lengths 123 and 379 put the
    // byte 0x7B, which is also an opening brace, into the frame header (379 is 0x017B), so a
    // search for the first brace would start inside the header. The last price 9123.5 is rounded
    // to 9124.
    const QByteArray mixed = textFrame(tradeMessage("9000", 1, "Buy")) +
                             textFrame(tradeMessage("9001", 2, "Sell", 123)) +
                             textFrame(tradeMessage("9002", 3, "Buy", 379)) + // length byte 123
                             serverFrame(0x9, "p") + textFrame(R"({"info":"Welcome"})") +
                             serverFrame(0x2, "{binary}") +
                             textFrame(tradeMessage("9123.5", 4, "Sell", 300));
    QTest::newRow("with the answer in one write")
        << SwitchingAnswer << mixed << 0 << 4 << 9124 << qint64(10);
    QTest::newRow("one byte per read") << SwitchingAnswer << mixed << 1 << 4 << 9124 << qint64(10);
    QTest::newRow("three bytes per read")
        << SwitchingAnswer << mixed << 3 << 4 << 9124 << qint64(10);
    // 70000 is above 65535, the largest length the 16-bit form can hold, so the header uses the
    // 64-bit one. Pieces of 997 bytes spread the message over many reads.
    const QByteArray big = tradeMessage("9200", 5, "Buy", 70000);
    QTest::newRow("64-bit length")
        << SwitchingAnswer << textFrame(big) << 997 << 1 << 9200 << qint64(5);
    const QByteArray m = tradeMessage("9300.25", 6, "Buy");
    // One message in three frames of 10, 20 and the remaining bytes, with a ping after the first.
    // Control frames may come between fragments, and the ping must neither end the message nor
    // become part of it.
    QTest::newRow("fragmented text")
        << SwitchingAnswer
        << textFrame(m.left(10), false) + serverFrame(0x9, {}) +
               serverFrame(0x0, m.mid(10, 20), false) + serverFrame(0x0, m.mid(30))
        << 5 << 1 << 9300 << qint64(6);
    // This answer has status 200, yet the row expects the stream after it to be read. The 403
    // answer in answerWithoutSwitchIsNotRead() is the counterpart that must not start reading.
    QTest::newRow("HSTS answer without 101")
        << QByteArray("HTTP/1.1 200 OK\r\nStrict-Transport-Security: max-age=31536000; "
                      "includeSubDomains\r\n\r\n")
        << textFrame(tradeMessage("9400", 7, "Sell")) << 0 << 1 << 9400 << qint64(7);
}

void TestStreamConnection::framing() {
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, stream);
    QFETCH(int, pieceSize);
    QFETCH(int, trades);
    QFETCH(int, lastPrice);
    QFETCH(qint64, contracts);
    TlsTestServer server(*good_);
    // The script has to be complete before the client connects, since the server plays it as soon
    // as the request is in.
    server.answer = answer;
    server.stream = stream;
    server.pieceSize = pieceSize;
    StreamFixture fx(streamTo(server.port()));
    fx.view.marketPriceShown = true;
    QVERIFY(connectAndRead(fx, server));
    // The trade count is the signal that the stream has been worked through; the values below are
    // only meaningful after it.
    QTRY_COMPARE_WITH_TIMEOUT(fx.session().counters().tradeMessages, quint64(trades), LongWait);
    QCOMPARE(fx.state.LastMarketPrice, lastPrice);
    QCOMPARE(fx.session().counters().contracts, contracts);
    QCOMPARE(fx.session().counters().unreadable, 0u);
    QVERIFY(!fx.hasLastException());
    QCOMPARE(fx.disconnectedRows(), 0);
    QCOMPARE(fx.platform.beeps, 0);
    // The pane is filled later than the price itself, so it gets a wait of its own. It shows the
    // rounded price with two decimals in the user's locale, for example 9124.00 with that locale's
    // grouping.
    QTRY_VERIFY(fx.view.marketPricePane.endsWith(QStringLiteral("$") +
                                                 QLocale().toString(double(lastPrice), 'f', 2)));
}

// The pong must carry the ping's payload unchanged. Its opcode 0xA appears as 10 because
// clientFrames() writes opcodes in decimal.
void TestStreamConnection::answersPingWithPong() {
    TlsTestServer server(*good_);
    StreamFixture fx(streamTo(server.port()));
    QVERIFY(connectAndRead(fx, server));
    server.send(serverFrame(0x9, "are you there"));
    QTRY_COMPARE_WITH_TIMEOUT(server.clientFrames(), QList<QByteArray>{"10:are you there"},
                              LongWait);
    QCOMPARE(fx.disconnectedRows(), 0);
}

void TestStreamConnection::answersCloseAndRetries() {
    TlsTestServer server(*good_);
    StreamFixture fx(streamTo(server.port()));
    QVERIFY(connectAndRead(fx, server));
    // The close frame with status 1000 and a trade go out in one send, so the trade can already be
    // in the client's hands when it handles the close. It still must not be counted.
    server.send(serverFrame(0x8, QByteArray("\x03\xE8", 2)) +
                textFrame(tradeMessage("1", 1, "Buy")));
    QTRY_COMPARE_WITH_TIMEOUT(fx.disconnectedRows(), 1, LongWait);
    // The client answers with the same status, and with nothing else before or after it.
    QCOMPARE(server.clientFrames(), QList<QByteArray>{closeFrameStatus(1000)});
    QCOMPARE(fx.session().counters().tradeMessages, 0u); // nothing after the close is read
    QVERIFY(fx.stream.BitmexReconnect->isActive());
    QVERIFY(fx.view.connectEnabled);
    QVERIFY(!fx.state.CanReceiveJson);

    // The tick reconnects, and the stream flows again.
    server.stream = textFrame(tradeMessage("2", 2, "Sell"));
    fx.stream.BitmexReconnectTimer(fx.stream.BitmexReconnect);
    QTRY_COMPARE_WITH_TIMEOUT(fx.session().counters().tradeMessages, 1u, LongWait);
    QCOMPARE(server.connections, 2);
    QCOMPARE(fx.platform.beeps, 0);
}

// The server sends one whole trade and the first half of another, then closes. The half must
// vanish quietly: it is neither counted, nor taken as the last price, nor reported as unreadable,
// since a cut message says nothing about its content.
void TestStreamConnection::closeMidFrameDropsTheCutMessage() {
    TlsTestServer server(*good_);
    const QByteArray frame = textFrame(tradeMessage("9500", 1, "Buy"));
    server.stream = textFrame(tradeMessage("9400", 1, "Buy")) + frame.left(frame.size() / 2);
    server.closeAfterStream = true;
    StreamFixture fx(streamTo(server.port()));
    fx.view.marketPriceShown = true;
    fx.stream.btnConnectClick(nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(fx.disconnectedRows(), 1, LongWait);
    QCOMPARE(fx.session().counters().tradeMessages, 1u);
    QCOMPARE(fx.state.LastMarketPrice, 9400);
    QCOMPARE(fx.session().counters().unreadable, 0u);
    QVERIFY(!fx.hasLastException());
    QCOMPARE(fx.platform.beeps, 0);
}

// With the server silent after the request, the time limit must end the attempt and start the
// retry, without a beep.
void TestStreamConnection::noUpgradeAnswerIsClosedAfterTenSeconds() {
    TlsTestServer server(*good_);
    server.answerRequest = false;
    StreamFixture fx(streamTo(server.port()));
    fx.stream.btnConnectClick(nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!server.request.isEmpty(), LongWait);
    QVERIFY(fx.session().upgradeTimer().isActive());
    fx.session().upgradeTimeout(); // what the timer does when it fires
    QTRY_COMPARE_WITH_TIMEOUT(fx.disconnectedRows(), 1, LongWait);
    QVERIFY(fx.stream.BitmexReconnect->isActive());
    QCOMPARE(fx.platform.beeps, 0);
}

// A refusal that leaves the connection open. The bytes keep coming and are counted, but none may
// reach the reader, and the upgrade timer stays responsible for ending the attempt.
void TestStreamConnection::answerWithoutSwitchIsNotRead() {
    TlsTestServer server(*good_);
    server.answer = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n";
    server.stream = textFrame(tradeMessage("1", 1, "Buy"));
    StreamFixture fx(streamTo(server.port()));
    fx.stream.btnConnectClick(nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!server.request.isEmpty(), LongWait);
    const QByteArray more = textFrame(tradeMessage("2", 2, "Buy"));
    server.send(more);
    // Waits until the answer, the scripted trade and the extra trade have all been received.
    // Without that exact total, the checks that nothing was read could pass merely because nothing
    // had arrived yet.
    QTRY_COMPARE_WITH_TIMEOUT(fx.session().counters().bytes,
                              quint64(server.answer.size() + server.stream.size() + more.size()),
                              LongWait);
    QVERIFY(!fx.state.CanReceiveJson);
    QCOMPARE(fx.session().counters().messages, 0u);
    QVERIFY(fx.session().upgradeTimer().isActive());
    fx.session().upgradeTimeout();
    QTRY_COMPARE_WITH_TIMEOUT(fx.disconnectedRows(), 1, LongWait);
}

// Rows of refusals and the retry interval each must lead to. The requested pause is honoured for
// 429 and 503, and kept between ten seconds and one hour.
void TestStreamConnection::retryWaitsAsTheRefusalAsks_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<int>("slackMs"); // an HTTP date has a resolution of one second

    // Builds a refusal without a body. An empty retryAfter leaves the header out altogether, which
    // is what the row without Retry-After needs.
    const auto refused = [](const QByteArray& status, const QByteArray& retryAfter) -> QByteArray {
        QByteArray answer = "HTTP/1.1 " + status + "\r\nContent-Length: 0\r\n";
        if (!retryAfter.isEmpty())
            answer += "Retry-After: " + retryAfter + "\r\n";
        return answer + "\r\n";
    };
    // An HTTP date has English day and month names and is given in GMT, so the C locale and UTC
    // are used whatever the machine is set to. The date is fixed when the rows are built, and rows
    // before it take time to run, so the interval comes out somewhat below 600000; the slack of
    // 5000 covers that.
    const QByteArray inTenMinutes =
        QLocale::c()
            .toString(QDateTime::currentDateTimeUtc().addSecs(600), "ddd, dd MMM yyyy hh:mm:ss")
            .toLatin1() +
        " GMT";
    QTest::newRow("429, seconds") << refused("429 Too Many Requests", "120") << 120000 << 0;
    QTest::newRow("503, seconds") << refused("503 Service Unavailable", "45") << 45000 << 0;
    QTest::newRow("429, date") << refused("429 Too Many Requests", inTenMinutes) << 600000 << 5000;
    // 86400 seconds would be 86400000 ms and is cut to 3600000. In the next row, 2 seconds are
    // raised to 10000.
    QTest::newRow("at most an hour") << refused("429 Too Many Requests", "86400") << 3600000 << 0;
    QTest::newRow("never sooner than ten seconds")
        << refused("503 Service Unavailable", "2") << 10000 << 0;
    QTest::newRow("429 without Retry-After") << refused("429 Too Many Requests", {}) << 10000 << 0;
    QTest::newRow("other status with Retry-After") << refused("403 Forbidden", "120") << 10000 << 0;
}

void TestStreamConnection::retryWaitsAsTheRefusalAsks() {
    QFETCH(QByteArray, answer);
    QFETCH(int, intervalMs);
    QFETCH(int, slackMs);
    TlsTestServer server(*good_);
    server.answer = answer;
    // The end of the connection is what starts the retry timer, so the server has to close after
    // its refusal.
    server.closeAfterStream = true;
    StreamFixture fx(streamTo(server.port()));
    fx.stream.btnConnectClick(nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(fx.disconnectedRows(), 1, LongWait);
    QVERIFY(fx.stream.BitmexReconnect->isActive());
    QVERIFY2(qAbs(fx.stream.BitmexReconnect->interval() - intervalMs) <= slackMs,
             qPrintable(QString::number(fx.stream.BitmexReconnect->interval())));
    QVERIFY(!fx.state.CanReceiveJson);

    // The next failure without a pause asked for is back on the fixed interval.
    server.answer = "HTTP/1.1 500 Internal Server Error\r\nRetry-After: 120\r\n\r\n";
    fx.stream.BitmexReconnectTimer(fx.stream.BitmexReconnect);
    QTRY_COMPARE_WITH_TIMEOUT(fx.disconnectedRows(), 2, LongWait);
    QVERIFY(fx.stream.BitmexReconnect->isActive());
    QCOMPARE(fx.stream.BitmexReconnect->interval(), 10000);
}

// Steps through the watch for silence by calling its handler three times: the first silence sends
// a ping, one after new traffic sends another, and one directly following an unanswered ping
// closes the connection.
void TestStreamConnection::stallSendsPingThenCloses() {
    TlsTestServer server(*good_);
    StreamFixture fx(streamTo(server.port()));
    QVERIFY(connectAndRead(fx, server));
    fx.session().idleTimeout();
    QTRY_COMPARE_WITH_TIMEOUT(server.clientFrames(), QList<QByteArray>{"9:"}, LongWait);
    // Anything arriving proves the line alive: the next silence pings again.
    const quint64 before = fx.session().counters().bytes;
    server.send(serverFrame(0xA, {}));
    QTRY_VERIFY_WITH_TIMEOUT(fx.session().counters().bytes > before, LongWait);
    QVERIFY(fx.session().idleTimer().isActive());
    fx.session().idleTimeout();
    QTRY_COMPARE_WITH_TIMEOUT(server.clientFrames().size(), 2, LongWait);
    QCOMPARE(fx.disconnectedRows(), 0);
    // Still silent five seconds after the ping: the connection is given up.
    fx.session().idleTimeout();
    QTRY_COMPARE_WITH_TIMEOUT(fx.disconnectedRows(), 1, LongWait);
    QVERIFY(fx.stream.BitmexReconnect->isActive());
    QCOMPARE(fx.platform.beeps, 0);
}

// Checks that traffic does not restart the idle timer. It is left to fire, and idleTimerFired()
// then works out how much of the silence is still to come, where idleTimeout() acts at once.
void TestStreamConnection::streamKeepsTheIdleTimerArmed() {
    TlsTestServer server(*good_);
    StreamFixture fx(streamTo(server.port()));
    QVERIFY(connectAndRead(fx, server));
    // QTimer gets a new id when it is started again, so an unchanged id shows that the messages
    // did not restart it.
    const int timerId = fx.session().idleTimer().timerId();
    const quint64 before = fx.session().counters().bytes;
    for (int i = 0; i < 20; ++i)
        server.send(textFrame(tradeMessage("9000", 1, "Buy")));
    QTRY_VERIFY_WITH_TIMEOUT(fx.session().counters().bytes > before, LongWait);
    // Messages leave the armed timer alone: no timer per message.
    QCOMPARE(fx.session().idleTimer().timerId(), timerId);
    // Its firing so soon after a message waits for the rest of the silence.
    fx.session().idleTimerFired();
    QVERIFY(fx.session().idleTimer().isActive());
    QVERIFY(fx.session().idleTimer().remainingTime() <= tw::StreamSession::IdleTimeoutMs);
    // Gives a ping sent by mistake time to reach the server; without the pause the empty list
    // would prove nothing.
    QTest::qWait(50);
    QCOMPARE(server.clientFrames(), QList<QByteArray>{});
}

// Rows of frames a server may not send, with the close status the client must answer: 1002 for a
// breach of the protocol, 1009 for a message that is too big.
void TestStreamConnection::protocolViolationCloses_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("status");
    QTest::newRow("masked frame") << serverFrame(0x1, "{}", true, 0, true) << 1002;
    QTest::newRow("reserved bits") << serverFrame(0x1, "{}", true, 4) << 1002;
    QTest::newRow("unknown opcode") << serverFrame(0x3, "{}") << 1002;
    // Control frames may carry at most 125 bytes, so 126 is the smallest payload that breaks the
    // rule.
    QTest::newRow("long ping") << serverFrame(0x9, QByteArray(126, 'x')) << 1002;
    QTest::newRow("fragmented ping") << serverFrame(0x9, "x", false) << 1002;
    // Only the header claims the size, one byte above the limit. The client must refuse on that
    // claim, without waiting for or storing the payload.
    QTest::newRow("over 16 MiB") << headerOnly(0x1, tw::ws::FrameDecoder::MaxMessageSize + 1)
                                 << 1009;
}

void TestStreamConnection::protocolViolationCloses() {
    QFETCH(QByteArray, stream);
    QFETCH(int, status);
    TlsTestServer server(*good_);
    // The bad frame sits between two trades. The count of 1 below shows that the one before it was
    // still delivered and the one after it was not.
    server.stream =
        textFrame(tradeMessage("1", 1, "Buy")) + stream + textFrame(tradeMessage("2", 1, "Buy"));
    StreamFixture fx(streamTo(server.port()));
    fx.stream.btnConnectClick(nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(fx.disconnectedRows(), 1, LongWait);
    QCOMPARE(server.clientFrames(), QList<QByteArray>{closeFrameStatus(std::uint16_t(status))});
    QCOMPARE(fx.session().counters().tradeMessages, 1u);
    QVERIFY(fx.stream.BitmexReconnect->isActive());
    QCOMPARE(fx.platform.beeps, 0);
}

// Rows of certificates the client must reject when it connects to "localhost". A days value of -1
// gives one that has already run out, and "otherca" signs with a CA other than the usual "ca".
void TestStreamConnection::certificate_data() {
    QTest::addColumn<QString>("commonName");
    QTest::addColumn<QString>("altNames");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("issuer");
    QTest::newRow("wrong host") << "other.test"
                                << "DNS:other.test" << 30 << "ca";
    // When alternative names are present they alone decide, so the matching common name must not
    // help.
    QTest::newRow("common name matches, alt names do not") << "localhost"
                                                           << "DNS:other.test" << 30 << "ca";
    QTest::newRow("untrusted issuer") << "localhost"
                                      << "DNS:localhost" << 30 << "otherca";
    QTest::newRow("expired") << "localhost"
                             << "DNS:localhost" << -1 << "ca";
}

void TestStreamConnection::certificate() {
    QFETCH(QString, commonName);
    QFETCH(QString, altNames);
    QFETCH(int, days);
    QFETCH(QString, issuer);
    // The row's tag, with its spaces turned into underscores, gives each certificate a name of its
    // own, for example "wrong_host".
    const auto identity = certs_.server(
        QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')),
        commonName, altNames, days, issuer);
    QVERIFY2(identity, qPrintable(certs_.error()));
    TlsTestServer server(*identity);
    StreamFixture fx(streamTo(server.port(), QStringLiteral("localhost")));
    fx.stream.btnConnectClick(nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(fx.disconnectedRows(), 1, LongWait);
    // The handshake fails before the request is written, so the server must have received nothing.
    // Afterwards the failure is treated like other lost connections: one row, the button enabled
    // and the retry running.
    QVERIFY(server.request.isEmpty());
    QVERIFY(server.received.isEmpty());
    QVERIFY(!fx.state.CanReceiveJson);
    QVERIFY(fx.stream.BitmexReconnect->isActive());
    QVERIFY(fx.view.connectEnabled);
    QCOMPARE(fx.platform.beeps, 0);
}

QTEST_MAIN(TestStreamConnection)
#include "tst_stream_connection.moc"
