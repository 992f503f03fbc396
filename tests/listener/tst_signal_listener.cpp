// SPDX-License-Identifier: GPL-3.0-or-later
#include "EventListModel.h"
#include "FormFixture.h"
#include "TNewClient.h"
#include "UsageReply.h"

#include <QAction>
#include <QElapsedTimer>
#include <QHostInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using tw::test::FormFixture;
using tw::test::FormOptions;

namespace {

// Upper bound in milliseconds for one wait. The QTRY macros return as soon as their condition
// holds, so a passing test does not spend it; checks that nothing happens need a plain wait of
// their own instead.
constexpr int Timeout = 10000;

// The page after the empty header line, and the two CR LF pairs after it.
const QByteArray ExpectedBody =
    "<html><head>\r\n"
    "<title>Welcome to Tidewatch</title>\r\n"
    "</head><body>\r\n"
    "Usage: <br>\r\n"
    R"({  "signal": "short",  "message": "short signal on 5 minutes" } <br>)"
    "\r\n"
    R"({  "signal": "long",  "message": "long signal on 5 minutes" } <br>)"
    "\r\n"
    "<br> Example for testing with putty raw socket...<br>\r\n"
    R"(POST Standard message readable in tradingview. {  "signal": "long",  "message": "TEST SIGNAL!" })"
    "\r\n"
    "<br>\r\n"
    "</body></html>\r\n"
    "\r\n"
    "\r\n";

// Follows the page once a request or typed line has been taken, even one that gave no signal.
// Refusals and over-long lines go without it, so the tests use its presence or absence to tell how
// the listener treated the input.
const QByteArray ThankYou = "<br>Thank you<br>\r\n";

// Port 0 lets the system pick a free port, so tests do not collide; the number chosen has to be
// read back through listenerPort. The default for allow comes from a default-constructed
// ListenerConfig, so tests that don't narrow it run under the program's own default.
tw::ListenerConfig loopbackListener(quint16 port = 0, QString allow = tw::ListenerConfig().allow) {
    tw::ListenerConfig config;
    config.address = QStringLiteral("127.0.0.1");
    config.port = port;
    config.allow = std::move(allow);
    return config;
}

// Tests that expect a sound name its .wav file in files; the others leave the list empty.
FormOptions withListener(tw::ListenerConfig listener, QStringList files = {}) {
    FormOptions options;
    options.listener = std::move(listener);
    options.filesInWorkingDir = std::move(files);
    return options;
}

// A raw TCP client that keeps everything the listener sends.
class RawClient {
public:
    // Connecting is only started here and completes in the event loop. Tests may write at once all
    // the same: QTcpSocket buffers the bytes until the connection stands. The lambda holds this,
    // so a client has to stay at one address, which is why groups of clients are kept through
    // unique_ptr.
    explicit RawClient(quint16 port, const QHostAddress& from = {}) {
        QObject::connect(&socket, &QIODevice::readyRead, &socket,
                         [this] { received += socket.readAll(); });
        if (!from.isNull())
            socket.bind(from);
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    // The constructor has already left the unconnected state, so being in it again means that the
    // connection ended or could not be made.
    bool closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }

    QTcpSocket socket;
    QByteArray received;
};

// Asks the running server, because the configured port is usually 0 and says nothing about the
// real one.
quint16 listenerPort(const FormFixture& fx) {
    return fx.data->MyServer->serverPort();
}

// Whether the listener serves this client (accepted, not turned away).
bool served(const FormFixture& fx, const RawClient& client) {
    // Needed but not sufficient: the system can complete a TCP connection before the listener has
    // looked at it, so the listener's own objects are consulted next.
    if (client.socket.state() != QAbstractSocket::ConnectedState)
        return false;
    const auto clients = fx.data->MyServer->findChildren<TNewClient*>();
    // The two ends are matched by port: what the listener calls the peer port is this socket's
    // local port. A client object that is already being released does not count as served.
    return std::any_of(clients.begin(), clients.end(), [&](const TNewClient* c) {
        return !c->Releasing() && c->peerPort() == client.socket.localPort();
    });
}

// The listener's rows, newest first (the stream adds rows of its own meanwhile).
QList<QStringList> signalRows(const FormFixture& fx) {
    // The event list has its newest row at index 0, so walking it upwards keeps that order. Rows
    // for unreadable signals start with the same word and are included. value(0) yields an empty
    // string for a row without sub-items, where at(0) would assert.
    QList<QStringList> rows;
    for (int i = 0; i < fx->eventList().count(); ++i) {
        const QStringList& subItems = fx->eventList().row(i).subItems;
        if (subItems.value(0) == QStringLiteral("TRADINGVIEW"))
            rows << subItems;
    }
    return rows;
}

} // namespace

// Each test builds its own FormFixture, so listeners, rows and recorded notifications do not carry
// over to the next. Tests that talk to the listener send bytes through RawClient or curl, wait
// with the QTRY macros, which keep the event loop running so that the sockets can make progress,
// and then compare the reply, the event rows and what fx.platform recorded. A slot ending in _data
// supplies the table for the slot of the same name, which runs once for each row.
class TestSignalListener : public QObject {
    Q_OBJECT
private slots:
    void startUp();
    void replyToSilentClient();
    void typedLines_data();
    void typedLines();
    void signalSounds_data();
    void signalSounds();
    void snoozedSignalIsARowOnly();
    void textLeftAtClose();
    void silentCloseReleasesClient();
    void httpRequestInPieces();
    void typedLineBeforeTheGreeting();
    void expectContinue_data();
    void expectContinue();
    void refusedBodyGetsItsStatus();
    void overLongLineClosesWithoutARow_data();
    void overLongLineClosesWithoutARow();
    void curlWebhook_data();
    void curlWebhook();
    void refusedSender();
    void secretGuardsSignals_data();
    void secretGuardsSignals();
    void secretOnlyFromTheBody_data();
    void secretOnlyFromTheBody();
    void idleTimeout();
    void silentClientGetsLess();
    void clientLimit();
    void oneSenderCannotStarveOthers();
    void manySendersCannotStarveASignal();
    void unreadBodyLeavesADebugLine_data();
    void unreadBodyLeavesADebugLine();
    void rowsInArrivalOrder();
    void listenFailure_data();
    void listenFailure();
    void backgroundExceptions();
};

void TestSignalListener::startUp() {
    // The port is picked beforehand instead of passing 0, so that the test can check that the
    // listener honours a configured number and names it in its row.
    const quint16 port = tw::test::closedLoopbackPort();
    FormFixture fx(withListener(loopbackListener(port)));
    QVERIFY(!fx.data->SocketServerDown);
    QCOMPARE(fx.data->MyServer->serverPort(), port);
    QCOMPARE(fx.data->MyHostName, QHostInfo::localHostName().toUtf8());

    // QVERIFY leaves the test on failure, so this size check guards the two at() calls below.
    QVERIFY(fx.platform.debugLines.size() >= 2);
    QCOMPARE(fx.platform.debugLines.at(0),
             QStringLiteral("I am \"%1\"").arg(QHostInfo::localHostName()));
    const QString ips = fx.platform.debugLines.at(1);
    QVERIFY(ips.startsWith(QStringLiteral("IP: ")));
    QVERIFY(ips.endsWith(QStringLiteral("\r\n")));
    QVERIFY(ips.contains(QStringLiteral("127.0.0.1\r\n")));

    const tw::EventRow& row = fx->eventList().row(0);
    QCOMPARE(row.subItems, QStringList({"Socket", "listening", "for alerts ",
                                        QStringLiteral("on port %1").arg(port)}));
}

void TestSignalListener::replyToSilentClient() {
    FormFixture fx(withListener(loopbackListener()));
    // Taken before connecting; together with the time taken after the reply it brackets the moment
    // at which the Date header was written.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    RawClient client(listenerPort(fx));
    const QByteArray endOfHeader = "\r\n\r\n";
    // Both conditions are needed, as the data may arrive in parts. The index has to be above 0,
    // which rules out both a missing separator (-1) and a reply that has nothing in front of it.
    QTRY_VERIFY_WITH_TIMEOUT(client.received.endsWith(ExpectedBody) &&
                                 client.received.indexOf(endOfHeader) > 0,
                             Timeout);

    // The page itself ends in CR LF pairs that contain the same separator, but indexOf finds the
    // first one, which ends the header. The separator's size is added so that the blank line stays
    // with the header and the rest can be compared byte for byte.
    const qsizetype headerEnd = client.received.indexOf(endOfHeader) + endOfHeader.size();
    QCOMPARE(client.received.sliced(headerEnd), ExpectedBody);
    const QByteArray header = client.received.first(headerEnd);
    static const QRegularExpression expected(QStringLiteral(
        "^HTTP/1\\.1 200 OK\r\n"
        "Date: (Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d\\d "
        "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4} \\d\\d:\\d\\d:\\d\\d GMT\r\n"
        "Server: myserver\r\n"
        "Content-Type: text/html; charset=iso-8859-1\r\n"
        "Content-Length: 392\r\n"
        "\r\n$"));
    QVERIFY2(expected.match(QString::fromLatin1(header)).hasMatch(), header.constData());
    // The declared length leaves out the last two CR LF pairs: 396 bytes are sent and 392
    // declared. An HTTP client that goes by the length therefore stops 4 bytes early, which the
    // curl tests allow for.
    QCOMPARE(ExpectedBody.size() - 4, 392);
    // The date is now, in GMT.
    const QDateTime after = QDateTime::currentDateTimeUtc();
    bool dated = false;
    // HTTP dates have whole seconds, so the start is cut down to its second and each second up to
    // after is tried. With before at 10:00:00.700 and after at 10:00:01.200 this tries :00 and
    // :01. Without the cut the second step would be 10:00:01.700, past the end, and a reply dated
    // :01 would be missed.
    for (QDateTime t = before.addMSecs(-before.time().msec()); t <= after && !dated;
         t = t.addSecs(1))
        dated = header.contains(QByteArray("Date: " + tw::listener::httpDate(t) + "\r\n"));
    QVERIFY2(dated, header.constData());

    // Nothing more until the client speaks; no row.
    QVERIFY(signalRows(fx).isEmpty());
    // The page alone does not end the conversation: the connection stays open and counted, waiting
    // for a line.
    QVERIFY(!client.closed());
    QCOMPARE(fx.data->clientCount(), 1);
}

void TestSignalListener::typedLines_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("row"); // empty: no row
    QTest::addColumn<bool>("balloon");

    // Builds the four columns of an accepted signal; the side is shown in capitals although it is
    // matched in lower case.
    const auto signal = [](const char* side, const QString& message) {
        return QStringList{"TRADINGVIEW", "SIGNAL", QString::fromLatin1(side), message};
    };
    // Builds the row for text that has braces but cannot be read. The last column holds what the
    // listener cut out of the line, line end included.
    const auto unreadable = [](const QString& cut) {
        return QStringList{"TRADINGVIEW", "Error reading", "signal", cut};
    };

    QTest::newRow("usage example")
        << QByteArray(
               R"(POST Standard message readable in tradingview. {  "signal": "long",  "message": "TEST SIGNAL!" })"
               "\r\n")
        << signal("LONG", "TEST SIGNAL!") << true;
    QTest::newRow("short") << QByteArray("POST {\"signal\": \"short\", \"message\": \"down\"}\r\n")
                           << signal("SHORT", "down") << true;
    // The value is matched by case: LONG is valid JSON but no signal, so it leaves neither a
    // signal row nor an error row.
    QTest::newRow("signal in capitals")
        << QByteArray("POST {\"signal\": \"LONG\", \"message\": \"m\"}\r\n") << QStringList()
        << false;
    // The object ends at its own closing brace. Taking everything up to the last brace of the line
    // would include "and {more}" and make the text unreadable.
    QTest::newRow("text after the object")
        << QByteArray("POST {\"signal\":\"short\",\"message\":\"m\"} and {more} text\r\n")
        << signal("SHORT", "m") << true;
    // The cut starts at the first opening brace, so the closing brace and the word before it are
    // dropped and "{ " with the line end is what the row shows.
    QTest::newRow("braces in the wrong order")
        << QByteArray("POST } oops { \r\n") << unreadable("{ \r\n") << false;
    QTest::newRow("braces around text that is not JSON")
        << QByteArray("POST {no json here}\r\n") << unreadable("{no json here}\r\n") << false;
    // A missing message does not spoil the signal: the row and the balloon still come, with empty
    // text.
    QTest::newRow("no message") << QByteArray("POST {\"signal\":\"long\"}\r\n")
                                << signal("LONG", QString()) << true;
    // A backspace removes the character before it, as a terminal user expects: POSX, backspace, T
    // becomes POST before the line is read.
    QTest::newRow("backspace editing")
        << QByteArray("POSX\bT {\"signal\":\"long\",\"message\":\"fixed\"}\r\n")
        << signal("LONG", "fixed") << true;
    // The following cases have no row at all, in contrast to the unreadable ones above: a line
    // without POST, without braces, or whose object has no known signal is passed over quietly.
    QTest::newRow("no POST") << QByteArray("PUT {\"signal\":\"long\",\"message\":\"m\"}\r\n")
                             << QStringList() << false;
    QTest::newRow("no braces") << QByteArray("POST long now\r\n") << QStringList() << false;
    QTest::newRow("other signal") << QByteArray("POST {\"signal\":\"flat\",\"message\":\"m\"}\r\n")
                                  << QStringList() << false;
    QTest::newRow("no signal member")
        << QByteArray("POST {\"message\":\"m\"}\r\n") << QStringList() << false;
    QTest::newRow("UTF-8 message")
        << QByteArray("POST {\"signal\":\"long\",\"message\":\"Prix élevé 🚀\"}\r\n")
        << signal("LONG", QStringLiteral("Prix élevé 🚀")) << true;
    // Unquoted member names and single-quoted strings are accepted, so a signal typed by hand need
    // not be strict JSON.
    QTest::newRow("lenient JSON") << QByteArray("POST {signal: 'short', message: 'quoted'}\r\n")
                                  << signal("SHORT", "quoted") << true;
}

void TestSignalListener::typedLines() {
    QFETCH(QByteArray, line);
    QFETCH(QStringList, row);
    QFETCH(bool, balloon);

    FormFixture fx(withListener(loopbackListener()));
    RawClient client(listenerPort(fx));
    // Waiting for the page first puts the line after the greeting; typedLineBeforeTheGreeting
    // covers the other order.
    QTRY_VERIFY_WITH_TIMEOUT(client.received.endsWith(ExpectedBody), Timeout);
    client.socket.write(line);
    QTRY_VERIFY_WITH_TIMEOUT(client.closed(), Timeout);

    // The thanks and the close are the same for each case of the table, whether the line gave a
    // signal, an error row or nothing.
    QVERIFY(client.received.endsWith(QByteArray(ExpectedBody + ThankYou)));
    const QList<QStringList> rows = signalRows(fx);
    // Comparing the count first also protects rows.first() below, since a failed QCOMPARE returns
    // from the test.
    QCOMPARE(rows.size(), row.isEmpty() ? 0 : 1);
    if (!row.isEmpty())
        QCOMPARE(rows.first(), row);
    // Only a signal that was read shows a balloon, and its text is the row's message column. Other
    // parts of the program may show notifications too, so the negative branch looks for the title
    // instead of expecting an empty list.
    if (balloon) {
        QVERIFY(!fx.platform.notifications.empty());
        const auto& last = fx.platform.notifications.back();
        QCOMPARE(last.title, QStringLiteral("TradingView Signal"));
        QCOMPARE(last.text, row.at(3));
        QCOMPARE(last.timeoutSecs, 10);
    } else {
        for (const auto& shown : fx.platform.notifications)
            QVERIFY(shown.title != QStringLiteral("TradingView Signal"));
    }
    // The client count and the client objects are waited for separately, because an object can
    // outlive its place in the count for a moment.
    QTRY_COMPARE_WITH_TIMEOUT(fx.data->clientCount(), 0, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(fx.data->MyServer->findChildren<TNewClient*>().isEmpty(), Timeout);
}

void TestSignalListener::signalSounds_data() {
    QTest::addColumn<QByteArray>("side");
    QTest::addColumn<bool>("longAlert");
    QTest::addColumn<bool>("shortAlert");
    QTest::addColumn<QString>("sound"); // empty: none

    QTest::newRow("long, long alert on") << QByteArray("long") << true << false << "long.wav";
    // The box of the other side is on here, which proves that a long signal looks at its own
    // option and not just at whether some alert is enabled. The last case does the same for short.
    QTest::newRow("long, long alert off") << QByteArray("long") << false << true << QString();
    QTest::newRow("short, short alert on") << QByteArray("short") << false << true << "short.wav";
    QTest::newRow("short, only long alert on") << QByteArray("short") << true << false << QString();
}

void TestSignalListener::signalSounds() {
    QFETCH(QByteArray, side);
    QFETCH(bool, longAlert);
    QFETCH(bool, shortAlert);
    QFETCH(QString, sound);

    // Both sound files exist in every case, so silence can only come from the options.
    FormFixture fx(withListener(loopbackListener(), {"long.wav", "short.wav"}));
    fx.control<tw::TCheckBox>("chkLongAlert")->setChecked(longAlert);
    fx.control<tw::TCheckBox>("chkShortAlert")->setChecked(shortAlert);
    // Cleared after the boxes are set, so that sounds from start-up or from the change itself are
    // not counted.
    fx.platform.sounds.clear();
    RawClient client(listenerPort(fx));
    client.socket.write("POST {\"signal\":\"" + side + "\",\"message\":\"sound check\"}\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(client.closed(), Timeout);

    // The chained value() calls give an empty string when there is no row, which turns a missing
    // signal into a failed comparison instead of an assertion inside the list.
    QCOMPARE(signalRows(fx).value(0).value(2), QString::fromLatin1(side.toUpper()));
    if (sound.isEmpty()) {
        QVERIFY(fx.platform.sounds.isEmpty());
    } else {
        QCOMPARE(fx.platform.sounds.size(), 1);
        // Only the end is compared, since the recorded name may carry a directory in front.
        QVERIFY(fx.platform.sounds.first().endsWith(sound));
    }
    // The balloon comes whatever the options say.
    QCOMPARE(fx.platform.notifications.back().title, QStringLiteral("TradingView Signal"));
}

// Snoozing holds back the sound and the balloon but not the record: the signal still has to be
// found in the event list afterwards.
void TestSignalListener::snoozedSignalIsARowOnly() {
    FormFixture fx(withListener(loopbackListener(), {"long.wav"}));
    fx.control<QAction>("actSnoozeQuarterHour")->trigger();
    // The records are cleared after the snooze is triggered, so anything the action itself played
    // or showed does not disturb the two checks for emptiness at the end.
    fx.platform.sounds.clear();
    fx.platform.notifications.clear();
    RawClient client(listenerPort(fx));
    client.socket.write("POST {\"signal\":\"long\",\"message\":\"while away\"}\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(client.closed(), Timeout);
    QCOMPARE(signalRows(fx).value(0).value(2), QStringLiteral("LONG"));
    QVERIFY(fx.platform.sounds.isEmpty());
    QVERIFY(fx.platform.notifications.empty());
}

// Closing the connection stands in for the missing line end: the listener reads what it has as a
// complete line. An idle timeout with the same kind of text drops it instead, see idleTimeout.
void TestSignalListener::textLeftAtClose() {
    FormFixture fx(withListener(loopbackListener()));
    RawClient client(listenerPort(fx));
    QTRY_VERIFY_WITH_TIMEOUT(client.received.endsWith(ExpectedBody), Timeout);
    client.socket.write("POST {\"signal\":\"short\",\"message\":\"bye\"}");
    // disconnectFromHost sends the buffered bytes before it closes, so the listener gets the whole
    // text and then the end of the stream.
    client.socket.disconnectFromHost();
    // Waits for the row itself, because the client's own end may be closed before the listener has
    // handled the text.
    QTRY_COMPARE_WITH_TIMEOUT(
        signalRows(fx), QList<QStringList>({{"TRADINGVIEW", "SIGNAL", "SHORT", "bye"}}), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(fx.data->MyServer->findChildren<TNewClient*>().isEmpty(), Timeout);
}

void TestSignalListener::silentCloseReleasesClient() {
    FormFixture fx(withListener(loopbackListener()));
    {
        // The inner scope is what closes the connection: the socket is destroyed with the client
        // at its end, without a byte having been sent.
        RawClient client(listenerPort(fx));
        QTRY_VERIFY_WITH_TIMEOUT(client.received.endsWith(ExpectedBody), Timeout);
        QCOMPARE(fx.data->clientCount(), 1);
    }
    QTRY_VERIFY_WITH_TIMEOUT(fx.data->MyServer->findChildren<TNewClient*>().isEmpty(), Timeout);
    QVERIFY(signalRows(fx).isEmpty());
}

void TestSignalListener::httpRequestInPieces() {
    FormFixture fx(withListener(loopbackListener()));
    RawClient client(listenerPort(fx));
    const QByteArray body = R"({"signal": "short", "message": "in pieces"})";
    // The first piece breaks off inside a header name, so the listener has to keep an incomplete
    // header line until more arrives.
    client.socket.write("POST /hook HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Le");
    // Makes sure that the connection stands before the next piece is written; otherwise the pieces
    // could simply queue up in the client's buffer and leave together.
    QTRY_VERIFY_WITH_TIMEOUT(served(fx, client), Timeout);
    // The second piece completes the header and ends after the first 9 bytes of the body, which
    // are {"signal" with its quotes. The request is now known to be incomplete only through its
    // Content-Length.
    client.socket.write("ngth: " + QByteArray::number(body.size()) + "\r\n\r\n" + body.first(9));
    // An HTTP sender is answered after its request, not greeted before it.
    QTest::qWait(3 * TNewClient::GreetingGraceMs);
    // Well past the greeting's grace period the client still has nothing, so the bytes received so
    // far have held the greeting back and no answer was given to half a body.
    QVERIFY(!client.closed());
    QVERIFY(client.received.isEmpty());
    client.socket.write(body.sliced(9));
    QTRY_VERIFY_WITH_TIMEOUT(client.closed(), Timeout);
    QVERIFY(client.received.startsWith("HTTP/1.1 200 OK\r\n"));
    QVERIFY(client.received.endsWith(QByteArray(ExpectedBody + ThankYou)));
    QCOMPARE(signalRows(fx), QList<QStringList>({{"TRADINGVIEW", "SIGNAL", "SHORT", "in pieces"}}));
}

void TestSignalListener::typedLineBeforeTheGreeting() {
    // A typed line sent with the connection gets the same bytes as one typed
    // after the page came.
    FormFixture fx(withListener(loopbackListener()));
    // Writes right after starting to connect, so the line is there before the grace period for the
    // greeting has run out. The second client waits for the page before it sends the same line.
    RawClient early(listenerPort(fx));
    early.socket.write(
        R"(POST Standard message readable in tradingview. {  "signal": "long",  "message": "TEST SIGNAL!" })"
        "\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(early.closed(), Timeout);
    RawClient late(listenerPort(fx));
    QTRY_VERIFY_WITH_TIMEOUT(late.received.endsWith(ExpectedBody), Timeout);
    late.socket.write(
        R"(POST Standard message readable in tradingview. {  "signal": "long",  "message": "TEST SIGNAL!" })"
        "\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(late.closed(), Timeout);

    // The two replies may be written in different seconds, so their Date lines are taken out
    // before the comparison. The pattern stops at the carriage return and leaves the other headers
    // alone.
    const auto withoutDate = [](QByteArray bytes) {
        static const QRegularExpression date(QStringLiteral("Date: [^\r]*\r\n"));
        return QString::fromLatin1(bytes).remove(date);
    };
    QCOMPARE(withoutDate(early.received), withoutDate(late.received));
    QVERIFY(early.received.endsWith(QByteArray(ExpectedBody + ThankYou)));
    QCOMPARE(signalRows(fx).size(), 2);
}

void TestSignalListener::expectContinue_data() {
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QByteArray>("framing"); // the body's header
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<QByteArray>("interim"); // what comes before the body is sent

    QTest::newRow("HTTP/1.1, Content-Length") << QByteArray("HTTP/1.1") << QByteArray() << false
                                              << QByteArray("HTTP/1.1 100 Continue\r\n\r\n");
    QTest::newRow("HTTP/1.1, chunked") << QByteArray("HTTP/1.1") << QByteArray() << true
                                       << QByteArray("HTTP/1.1 100 Continue\r\n\r\n");
    // An HTTP/1.0 sender cannot be told to go on; it sends its body anyway.
    QTest::newRow("HTTP/1.0") << QByteArray("HTTP/1.0") << QByteArray() << false << QByteArray();
}

void TestSignalListener::expectContinue() {
    QFETCH(QByteArray, version);
    QFETCH(bool, chunked);
    QFETCH(QByteArray, interim);

    FormFixture fx(withListener(loopbackListener()));
    RawClient client(listenerPort(fx));
    const QByteArray body = R"({"signal": "long", "message": "after continue"})";
    // Only the header goes out here, with the body held back as a sender does after asking for 100
    // Continue.
    client.socket.write("POST /hook " + version +
                        "\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\n" +
                        (chunked ? QByteArray("Transfer-Encoding: chunked\r\n")
                                 : "Content-Length: " + QByteArray::number(body.size()) + "\r\n") +
                        "\r\n");
    // With no interim answer expected there is nothing to wait for, so the test lets the grace
    // period pass and checks that nothing came. Otherwise it waits until exactly the interim
    // answer is there.
    if (interim.isEmpty())
        QTest::qWait(3 * TNewClient::GreetingGraceMs);
    else
        QTRY_COMPARE_WITH_TIMEOUT(client.received, interim, Timeout);
    // Nothing else until the body.
    QTest::qWait(3 * TNewClient::GreetingGraceMs);
    // Comparing the whole buffer, not just its start, shows that neither the usage page nor a
    // final status was sent ahead of the body.
    QCOMPARE(client.received, interim);
    QVERIFY(signalRows(fx).isEmpty());

    // A chunk gives its size in hexadecimal: this body has 47 bytes, so it goes out as 2f, CR LF,
    // the body and CR LF, and the chunk of size 0 ends it.
    client.socket.write(
        chunked ? QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n" : body);
    QTRY_VERIFY_WITH_TIMEOUT(client.closed(), Timeout);
    // The final answer begins right behind the interim one. It is an HTTP/1.1 status line even for
    // the HTTP/1.0 sender, whose interim part is empty.
    QVERIFY(client.received.sliced(interim.size()).startsWith("HTTP/1.1 200 OK\r\n"));
    QVERIFY(client.received.endsWith(QByteArray(ExpectedBody + ThankYou)));
    QCOMPARE(signalRows(fx),
             QList<QStringList>({{"TRADINGVIEW", "SIGNAL", "LONG", "after continue"}}));
}

void TestSignalListener::refusedBodyGetsItsStatus() {
    // The sender keeps sending a body that is refused at its headers: the
    // answer still reaches it.
    FormFixture fx(withListener(loopbackListener()));
    RawClient client(listenerPort(fx));
    // Four times the limit keeps data flowing after the header has settled the matter. Closing a
    // TCP connection with unread input can make the system reset it, and the sender could then
    // lose an answer that was already on its way.
    const QByteArray tooLarge(tw::listener::MaxBodyBytes * 4, ' ');
    client.socket.write("POST /hook HTTP/1.1\r\nContent-Length: " +
                        QByteArray::number(tooLarge.size()) + "\r\n\r\n" + tooLarge);
    QTRY_VERIFY_WITH_TIMEOUT(client.closed(), Timeout);
    QVERIFY2(client.received.startsWith("HTTP/1.1 413 Content Too Large\r\n"),
             client.received.constData());
    // The body of a refusal is just the reason phrase; the usage page and the thanks are left out.
    QVERIFY(client.received.endsWith("\r\n\r\nContent Too Large\r\n"));
    QVERIFY(!client.received.contains(ThankYou));
    QVERIFY(signalRows(fx).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(fx.data->MyServer->findChildren<TNewClient*>().isEmpty(), Timeout);
}

void TestSignalListener::overLongLineClosesWithoutARow_data() {
    QTest::addColumn<bool>("closeAfter"); // the client closes its end right after writing
    QTest::newRow("line ended") << false;
    QTest::newRow("client closes") << true;
}

void TestSignalListener::overLongLineClosesWithoutARow() {
    QFETCH(bool, closeAfter);
    FormFixture fx(withListener(loopbackListener()));
    RawClient client(listenerPort(fx));
    QTRY_VERIFY_WITH_TIMEOUT(client.received.endsWith(ExpectedBody), Timeout);
    // Counted after the greeting, so the difference at the end belongs to the over-long line
    // alone.
    const qsizetype debugLinesBefore = fx.platform.debugLines.size();
    // The tail alone would read as a signal.
    client.socket.write(QByteArray(tw::listener::MaxLineBytes + 1, 'x') +
                        R"(POST {"signal": "long", "message": "tail"})" +
                        (closeAfter ? "" : "\r\n"));
    // In this variant the line is not ended by CR LF. The close would normally have the remaining
    // text read as a line, as in textLeftAtClose, but a line over the limit must not get that
    // treatment.
    if (closeAfter)
        client.socket.disconnectFromHost();
    QTRY_VERIFY_WITH_TIMEOUT(client.closed(), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(fx.data->MyServer->findChildren<TNewClient*>().isEmpty(), Timeout);
    QVERIFY(signalRows(fx).isEmpty());
    QVERIFY(!client.received.contains(ThankYou));
    // Exactly one debug line for the whole event, however many reads the long line took. The next
    // check has the limit as a literal, whereas the text written above follows MaxLineBytes, so a
    // changed limit has to be carried over here.
    QCOMPARE(fx.platform.debugLines.size(), debugLinesBefore + 1);
    QVERIFY(fx.platform.debugLines.last().contains(QStringLiteral("longer than 65536 bytes")));
}

void TestSignalListener::curlWebhook_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("row"); // empty: no row
    QTest::addColumn<int>("status");

    const QString json = QStringLiteral(R"({"signal": "long", "message": "BTCUSD crossed 50000"})");
    const QStringList longRow{"TRADINGVIEW", "SIGNAL", "LONG", "BTCUSD crossed 50000"};
    QTest::newRow("TradingView-style JSON")
        << QStringList{"-H", "Content-Type: application/json", "--data", json} << longRow << 200;
    // Text in front of the object is skipped in a body just as it is in a typed line.
    QTest::newRow("JSON after a text prefix")
        << QStringList{"-H", "Content-Type: text/plain", "--data",
                       R"(alert: {"signal": "short", "message": "down"})"}
        << QStringList{"TRADINGVIEW", "SIGNAL", "SHORT", "down"} << 200;
    QTest::newRow("plain text") << QStringList{"-H", "Content-Type: text/plain", "--data",
                                               "BTCUSD crossing 50000"}
                                << QStringList() << 200;
    // Has braces but is not readable even by the lenient rules, so it gives an error row. The cut
    // has no line end here, because a body, unlike a typed line, brings none.
    QTest::newRow("unreadable JSON")
        << QStringList{"-H", "Content-Type: application/json", "--data", "{signal long}"}
        << QStringList{"TRADINGVIEW", "Error reading", "signal", "{signal long}"} << 200;
    QTest::newRow("chunked") << QStringList{"-H", "Transfer-Encoding: chunked", "--data", json}
                             << longRow << 200;
    // curl waits up to a minute for "100 Continue": only the answer lets it go on in time.
    QTest::newRow("Expect: 100-continue")
        << QStringList{"-H", "Expect: 100-continue", "--expect100-timeout", "60", "--data", json}
        << longRow << 200;
    QTest::newRow("chunked after Expect: 100-continue") << QStringList{"-H",
                                                                       "Expect: 100-continue",
                                                                       "--expect100-timeout",
                                                                       "60",
                                                                       "-H",
                                                                       "Transfer-Encoding: chunked",
                                                                       "--data",
                                                                       json}
                                                        << longRow << 200;
    // The body starts with a valid signal and is padded with 70000 spaces, so only its size can be
    // the reason for the refusal and for the missing row.
    QTest::newRow("body over 64 KiB")
        << QStringList{"--data", QString(json).append(QString(70000, u' '))} << QStringList()
        << 413;
    // Chunked transfer declares no total, so the limit has to be applied while the chunks are
    // arriving.
    QTest::newRow("chunked body over 64 KiB")
        << QStringList{"-H", "Transfer-Encoding: chunked", "--data",
                       QString(json).append(QString(70000, u' '))}
        << QStringList() << 413;
    QTest::newRow("a coding not read")
        << QStringList{"-H", "Transfer-Encoding: gzip", "--data", json} << QStringList() << 501;
}

void TestSignalListener::curlWebhook() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, row);
    QFETCH(int, status);

    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty())
        QSKIP("curl is not installed");
    FormFixture fx(withListener(loopbackListener()));

    QElapsedTimer clock;
    clock.start();
    QProcess process;
    // The limit of 10 seconds makes curl give up before the 15 second wait below, so its own error
    // message is available. It is also shorter than the 60 seconds of --expect100-timeout, so a
    // missing 100 Continue fails the test. --noproxy keeps proxy settings of the environment out,
    // and --write-out appends a line feed and the three-digit status, the 4 bytes chopped off
    // later.
    process.start(
        curl, QStringList{"--silent", "--show-error", "--max-time", "10", "--noproxy", "*",
                          "--write-out", "\n%{http_code}"} +
                  arguments +
                  QStringList{QStringLiteral("http://127.0.0.1:%1/webhook").arg(listenerPort(fx))});
    // Waits through the event loop, which has to go on running so that the listener can answer.
    // QProcess::waitForFinished would block this thread instead.
    QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 15000);
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QByteArray errors = process.readAllStandardError();
    // Without --fail curl exits with 0 for statuses such as 413 as well, so this holds for the
    // refused cases too; a non-zero code means that the exchange itself broke down.
    QVERIFY2(process.exitCode() == 0, errors.constData());
    qInfo("answered after %lld ms", clock.elapsed());
    const QByteArray out = process.readAllStandardOutput();
    QVERIFY2(out.endsWith(QByteArray("\n" + QByteArray::number(status))), out.constData());
    // curl takes the declared page as the answer.
    if (status == 200)
        QCOMPARE(out.chopped(4), ExpectedBody.chopped(4));
    else
        QCOMPARE(out.chopped(4), tw::listener::reasonPhrase(status) + "\r\n");

    QTRY_VERIFY_WITH_TIMEOUT(fx.data->MyServer->findChildren<TNewClient*>().isEmpty(), Timeout);
    QCOMPARE(signalRows(fx), row.isEmpty() ? QList<QStringList>() : QList<QStringList>{row});
}

void TestSignalListener::secretGuardsSignals_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("row"); // empty: no row

    const QStringList row{"TRADINGVIEW", "SIGNAL", "LONG", "pump"};
    // Inserts the member, with its leading comma, before the closing brace; an empty argument
    // gives a valid object that has no secret.
    const auto withSecret = [](const char* secretMember) -> QByteArray {
        return QByteArray(R"({"signal": "long", "message": "pump")") + secretMember + "}";
    };
    QTest::newRow("the secret") << withSecret(R"(, "secret": "s3cret-Ä")") << 200 << row;
    QTest::newRow("the secret first")
        << QByteArray(R"({"secret": "s3cret-Ä", "signal": "long", "message": "pump"})") << 200
        << row;
    QTest::newRow("no secret") << withSecret("") << 403 << QStringList();
    QTest::newRow("empty secret") << withSecret(R"(, "secret": "")") << 403 << QStringList();
    // This and the next four cases each come close to the secret: another last letter, other case,
    // too short, too long, and the right string inside a list. Only a string equal in every byte
    // may pass.
    QTest::newRow("wrong secret") << withSecret(R"(, "secret": "s3cret-A")") << 403
                                  << QStringList();
    QTest::newRow("other case") << withSecret(R"(, "secret": "S3CRET-Ä")") << 403 << QStringList();
    QTest::newRow("a prefix") << withSecret(R"(, "secret": "s3cret")") << 403 << QStringList();
    QTest::newRow("one byte more")
        << withSecret(R"(, "secret": "s3cret-Äx")") << 403 << QStringList();
    QTest::newRow("secret as a list")
        << withSecret(R"(, "secret": ["s3cret-Ä"])") << 403 << QStringList();
    // Contains the secret's text, but not as a member that can be read. With a secret configured
    // this is refused and leaves no error row, whereas curlWebhook gets 200 and a row for similar
    // text without one.
    QTest::newRow("unreadable JSON")
        << QByteArray("{signal long s3cret-Ä}") << 403 << QStringList();
    // Not a signal: the usage page, as without a secret.
    QTest::newRow("plain text") << QByteArray("hello") << 200 << QStringList();
}

void TestSignalListener::secretGuardsSignals() {
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QStringList, row);

    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty())
        QSKIP("curl is not installed");
    tw::ListenerConfig listener = loopbackListener();
    const QByteArray secret = "s3cret-Ä";
    listener.secret = secret;
    FormFixture fx(withListener(listener, {"long.wav"}));
    // With the alert on and its file present an accepted signal makes a sound, so silence in the
    // refused cases means something.
    fx.control<tw::TCheckBox>("chkLongAlert")->setChecked(true);
    fx.platform.sounds.clear();
    const qsizetype debugLinesBefore = fx.platform.debugLines.size();

    QProcess process;
    // --data-binary passes the body on unchanged, and the conversion from UTF-8 keeps the
    // non-ASCII letter of the secret intact on its way through the argument list.
    process.start(curl, {"--silent", "--show-error", "--max-time", "10", "--noproxy", "*", "-H",
                         "Content-Type: application/json", "--data-binary", QString::fromUtf8(body),
                         "--write-out", "\n%{http_code}",
                         QStringLiteral("http://127.0.0.1:%1/webhook").arg(listenerPort(fx))});
    QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 15000);
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QByteArray errors = process.readAllStandardError();
    QVERIFY2(process.exitCode() == 0, errors.constData());
    const QByteArray out = process.readAllStandardOutput();
    QVERIFY2(out.endsWith(QByteArray("\n" + QByteArray::number(status))), out.constData());
    QCOMPARE(out.chopped(4), status == 200 ? ExpectedBody.chopped(4) : QByteArray("Forbidden\r\n"));

    QTRY_VERIFY_WITH_TIMEOUT(fx.data->MyServer->findChildren<TNewClient*>().isEmpty(), Timeout);
    QCOMPARE(signalRows(fx), row.isEmpty() ? QList<QStringList>() : QList<QStringList>{row});
    if (status == 403) {
        QVERIFY(fx.platform.sounds.isEmpty());
        for (const auto& shown : fx.platform.notifications)
            QVERIFY(shown.title != QStringLiteral("TradingView Signal"));
        // Only lines added since the count was taken are examined: a refusal has to leave exactly
        // one, which names the cause.
        const QStringList added = fx.platform.debugLines.mid(debugLinesBefore);
        QCOMPARE(added.size(), 1);
        QVERIFY2(added.first().contains(QStringLiteral("without the listener's secret")),
                 qPrintable(added.first()));
    } else if (!row.isEmpty()) {
        QCOMPARE(fx.platform.sounds.size(), 1);
    }
    // The secret shows nowhere.
    for (const QString& line : fx.platform.debugLines)
        QVERIFY(!line.contains(QString::fromUtf8(secret)));
    // All columns of a row are joined, so the secret would be found in whichever column it turned
    // up.
    for (int i = 0; i < fx->eventList().count(); ++i)
        QVERIFY(!fx->eventList().row(i).subItems.join(u' ').contains(QString::fromUtf8(secret)));
}

void TestSignalListener::secretOnlyFromTheBody_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("statusLine");
    QTest::addColumn<QStringList>("row"); // empty: no row

    // The object sits in the request target and carries the right secret. The header is left open
    // without its blank line, so that each case can add its own framing and body.
    const QByteArray inLine =
        R"(POST /{"signal":"long","message":"inline","secret":"s3cret-Ä"} HTTP/1.1)"
        "\r\nHost: 127.0.0.1\r\n";
    const QByteArray body = R"({"signal":"short","message":"in the body","secret":"s3cret-Ä"})";
    QTest::newRow("secret in the request line")
        << inLine + "Content-Length: 0\r\n\r\n"
        << QByteArray("HTTP/1.1 403 Forbidden") << QStringList();
    // The body is a signal of 18 bytes without a secret. The listener must not complete it with
    // the one from the request line.
    QTest::newRow("secret in the request line, a body without it")
        << inLine + "Content-Length: 18\r\n\r\n{\"signal\":\"short\"}"
        << QByteArray("HTTP/1.1 403 Forbidden") << QStringList();
    // The line says long and the body says short, so the row shows which of the two was read.
    QTest::newRow("the body counts, not the line")
        << inLine + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body
        << QByteArray("HTTP/1.1 200 OK")
        << QStringList{"TRADINGVIEW", "SIGNAL", "SHORT", "in the body"};
    // Typed, the line is the signal's only text: no proxy logs it.
    QTest::newRow("typed line")
        << QByteArray(R"(POST {"signal":"long","message":"typed","secret":"s3cret-Ä"})"
                      "\r\n")
        << QByteArray("HTTP/1.1 200 OK") << QStringList{"TRADINGVIEW", "SIGNAL", "LONG", "typed"};
}

void TestSignalListener::secretOnlyFromTheBody() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, statusLine);
    QFETCH(QStringList, row);
    tw::ListenerConfig listener = loopbackListener();
    listener.secret = "s3cret-Ä";
    FormFixture fx(withListener(listener));
    RawClient client(listenerPort(fx));
    client.socket.write(request);
    QTRY_VERIFY_WITH_TIMEOUT(client.closed(), Timeout);
    // The status line is compared at the start of the reply, with its line end, so a longer reason
    // phrase would not pass.
    QVERIFY2(client.received.startsWith(QByteArray(statusLine + "\r\n")),
             client.received.constData());
    QCOMPARE(signalRows(fx), row.isEmpty() ? QList<QStringList>() : QList<QStringList>{row});
}

void TestSignalListener::refusedSender() {
    FormFixture fx(withListener(loopbackListener(0, QStringLiteral("127.0.0.1/32"))));

    RawClient outsider(listenerPort(fx), QHostAddress(QStringLiteral("127.0.0.2")));
    outsider.socket.write("POST {\"signal\":\"long\",\"message\":\"planted\"}\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(outsider.closed(), Timeout);
    // A refused sender gets no page and no status, just the close.
    QVERIFY(outsider.received.isEmpty());
    QVERIFY(signalRows(fx).isEmpty());
    // One refusal leaves one debug line with the sender's address; the filter ignores the lines of
    // start-up.
    QCOMPARE(fx.platform.debugLines.filter(QStringLiteral("127.0.0.2")).size(), 1);
    QVERIFY(fx.platform.notifications.empty());

    RawClient insider(listenerPort(fx), QHostAddress(QStringLiteral("127.0.0.1")));
    insider.socket.write("POST {\"signal\":\"long\",\"message\":\"welcome\"}\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(insider.closed(), Timeout);
    QCOMPARE(signalRows(fx).value(0).value(3), QStringLiteral("welcome"));
}

void TestSignalListener::idleTimeout() {
    FormFixture fx(withListener(loopbackListener()));
    RawClient client(listenerPort(fx));
    // The object is complete but its line is not ended, so the listener has text in hand and is
    // still waiting when the timeout comes.
    client.socket.write("POST {\"signal\":\"long\",\"message\":\"never ended\"}");
    QTRY_VERIFY_WITH_TIMEOUT(client.received.endsWith(ExpectedBody), Timeout);

    const QList<TNewClient*> served = fx.data->MyServer->findChildren<TNewClient*>();
    QCOMPARE(served.size(), 1);
    // The page can arrive independently of the typed bytes, so the test waits until the listener
    // has read some before it looks at the timer.
    QTRY_VERIFY_WITH_TIMEOUT(!served.first()->Silent(), Timeout);
    QVERIFY(served.first()->IdleTimer()->isActive());
    QCOMPARE(served.first()->IdleTimer()->interval(), 30000);
    QVERIFY(served.first()->IdleTimer()->isSingleShot());
    // The timeout is called directly; the checks on interval and single shot above stand in for 30
    // seconds of waiting.
    served.first()->IdleTimeout();

    QTRY_VERIFY_WITH_TIMEOUT(client.closed(), Timeout);
    // The reply still ends with the page, so no thanks followed, and the unended signal was
    // dropped. This differs from a close by the client, which has the text read.
    QVERIFY(client.received.endsWith(ExpectedBody));
    QVERIFY(signalRows(fx).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(fx.data->MyServer->findChildren<TNewClient*>().isEmpty(), Timeout);
}

void TestSignalListener::silentClientGetsLess() {
    FormFixture fx(withListener(loopbackListener()));
    RawClient client(listenerPort(fx));
    QTRY_VERIFY_WITH_TIMEOUT(client.received.endsWith(ExpectedBody), Timeout);
    const QList<TNewClient*> served = fx.data->MyServer->findChildren<TNewClient*>();
    QCOMPARE(served.size(), 1);
    QVERIFY(served.first()->Silent());
    QVERIFY(served.first()->IdleTimer()->isActive());
    // A client that has sent nothing gets 10 seconds, a third of what one gets after its first
    // byte.
    QCOMPARE(served.first()->IdleTimer()->interval(), 10000);

    // Its first byte earns it the full bound.
    client.socket.write("P");
    QTRY_VERIFY_WITH_TIMEOUT(!served.first()->Silent(), Timeout);
    QVERIFY(served.first()->IdleTimer()->isActive());
    QCOMPARE(served.first()->IdleTimer()->interval(), 30000);
}

void TestSignalListener::clientLimit() {
    FormFixture fx(withListener(loopbackListener()));
    const quint16 port = listenerPort(fx);
    // One sender address per client, so that only the overall bound applies.
    const auto address = [](int i) {
        return QHostAddress(QStringLiteral("127.0.1.%1").arg(i + 1));
    };
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < TDataFunctions::MaxClients; ++i) {
        clients.push_back(std::make_unique<RawClient>(port, address(i)));
        // Each client has to be served before the next connects; this fixes their order of
        // arrival, on which the choice of the one to be closed depends.
        QTRY_VERIFY_WITH_TIMEOUT(served(fx, *clients.back()), Timeout);
        // The oldest has begun a line: it is not idle without a byte.
        if (i == 0) {
            // An unfinished line is enough to take the first client out of the silent ones. It is
            // the only client object at this point, so value(0) is sure to be its counterpart.
            clients.front()->socket.write("POST signal {");
            QTRY_VERIFY_WITH_TIMEOUT(
                !fx.data->MyServer->findChildren<TNewClient*>().value(0)->Silent(), Timeout);
        }
    }
    QCOMPARE(fx.data->clientCount(), TDataFunctions::MaxClients);
    for (const auto& client : clients)
        QTRY_VERIFY_WITH_TIMEOUT(client->received.endsWith(ExpectedBody), Timeout);

    // A newcomer takes the place of the client silent the longest.
    RawClient extra(port, address(TDataFunctions::MaxClients));
    QTRY_VERIFY_WITH_TIMEOUT(extra.received.endsWith(ExpectedBody), Timeout);
    // Client 0 is older but has sent something, so the place is taken from client 1, the oldest of
    // the silent ones. The total stays at MaxClients.
    QTRY_VERIFY_WITH_TIMEOUT(clients.at(1)->closed(), Timeout);
    QVERIFY(!clients.front()->closed());
    QVERIFY(!extra.closed());
    QCOMPARE(fx.data->clientCount(), TDataFunctions::MaxClients);
    for (std::size_t i = 2; i < clients.size(); ++i)
        QVERIFY2(!clients.at(i)->closed(), qPrintable(QString::number(i)));

    // The one that was sending finishes its signal.
    clients.front()->socket.write("\"signal\":\"long\",\"message\":\"first\"}\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(clients.front()->closed(), Timeout);
    QCOMPARE(signalRows(fx).value(0).value(3), QStringLiteral("first"));
}

// Opens idle connections one at a time (the listen backlog is short), each
// until it is served or closed.
std::vector<std::unique_ptr<RawClient>> openIdle(const FormFixture& fx, int count,
                                                 const std::function<QHostAddress(int)>& from) {
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < count; ++i) {
        idle.push_back(std::make_unique<RawClient>(listenerPort(fx), from(i)));
        const RawClient& client = *idle.back();
        // The result is deliberately not checked: a connection that settles neither way shows up
        // in the counts of the calling test. Without this wait the connections could overrun the
        // backlog.
        [[maybe_unused]] const bool settled =
            QTest::qWaitFor([&] { return served(fx, client) || client.closed(); }, Timeout);
    }
    // The served ones are greeted once they have been silent for a moment.
    QTest::qWait(3 * TNewClient::GreetingGraceMs);
    return idle;
}

// Counts clients that were greeted and are still open. One that got the page and was then closed
// to make room has received the same bytes, so the second condition is what excludes it.
int servedCount(const std::vector<std::unique_ptr<RawClient>>& clients) {
    return static_cast<int>(std::count_if(clients.begin(), clients.end(), [](const auto& c) {
        return c->received.endsWith(ExpectedBody) && !c->closed();
    }));
}

void TestSignalListener::oneSenderCannotStarveOthers() {
    FormFixture fx(withListener(loopbackListener()));
    const quint16 port = listenerPort(fx);
    const auto idle =
        openIdle(fx, 80, [](int) { return QHostAddress(QStringLiteral("127.0.0.1")); });
    // Beyond its first eight, the sender's connections were closed unanswered.
    QTRY_COMPARE_WITH_TIMEOUT(servedCount(idle), TDataFunctions::MaxClientsPerSender, Timeout);
    // The surplus connections must have been closed without a byte, which tells them from clients
    // that were served first and displaced later.
    QCOMPARE(std::count_if(idle.begin(), idle.end(),
                           [](const auto& c) { return c->closed() && c->received.isEmpty(); }),
             80 - TDataFunctions::MaxClientsPerSender);
    QCOMPARE(fx.data->clientCount(), TDataFunctions::MaxClientsPerSender);

    QElapsedTimer clock;
    clock.start();
    RawClient sender(port, QHostAddress(QStringLiteral("127.0.0.2")));
    sender.socket.write("POST {\"signal\":\"short\",\"message\":\"heard\"}\r\n");
    // The limit is one second instead of the usual Timeout, because the point is that another
    // sender is heard promptly while the first one holds all its places.
    QTRY_COMPARE_WITH_TIMEOUT(signalRows(fx).value(0).value(3), QStringLiteral("heard"), 1000);
    qInfo("row after %lld ms", clock.elapsed());
}

void TestSignalListener::manySendersCannotStarveASignal() {
    FormFixture fx(withListener(loopbackListener()));
    const quint16 port = listenerPort(fx);
    // The 80 connections come from 40 addresses, two each: indexes 0 and 40 both use 127.0.2.1.
    // That stays below the bound for one sender, so only the overall bound is at work.
    const auto idle = openIdle(
        fx, 80, [](int i) { return QHostAddress(QStringLiteral("127.0.2.%1").arg(i % 40 + 1)); });
    // Each newcomer beyond the bound took the place of the oldest.
    QTRY_COMPARE_WITH_TIMEOUT(servedCount(idle), TDataFunctions::MaxClients, Timeout);
    // The connections were opened one after the other, so those displaced are the first ones in
    // the vector.
    for (int i = 0; i < 80 - TDataFunctions::MaxClients; ++i)
        QTRY_VERIFY_WITH_TIMEOUT(idle.at(static_cast<std::size_t>(i))->closed(), Timeout);
    QCOMPARE(fx.data->clientCount(), TDataFunctions::MaxClients);

    QElapsedTimer clock;
    clock.start();
    // The listener is full at this point, so this client needs a place of its own before its
    // signal can be read, all within one second.
    RawClient sender(port, QHostAddress(QStringLiteral("127.0.0.2")));
    sender.socket.write("POST {\"signal\":\"long\",\"message\":\"still heard\"}\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(signalRows(fx).value(0).value(3), QStringLiteral("still heard"),
                              1000);
    qInfo("row after %lld ms", clock.elapsed());
    QTRY_VERIFY_WITH_TIMEOUT(sender.closed(), Timeout);
    QVERIFY(sender.received.endsWith(ThankYou));
}

void TestSignalListener::unreadBodyLeavesADebugLine_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("status"); // 0: the usage page and the thanks
    QTest::newRow("a coding not read")
        << QByteArray("Transfer-Encoding: gzip\r\n") << "Transfer-Encoding gzip" << 501;
    // One byte over 64 KiB. The test sends only two bytes of body, so the refusal has to come from
    // the declared length.
    QTest::newRow("over 64 KiB") << QByteArray("Content-Length: 65537\r\n") << "over 65536 bytes"
                                 << 413;
    // An HTTP POST with neither a length nor chunks gives no way to tell where its body ends,
    // which is answered with 411.
    QTest::newRow("no length") << QByteArray() << "no Content-Length" << 411;
    QTest::newRow("within 64 KiB") << QByteArray("Content-Length: 2\r\n") << QString() << 0;
    QTest::newRow("chunked") << QByteArray("Transfer-Encoding: chunked\r\n") << QString() << 0;
}

void TestSignalListener::unreadBodyLeavesADebugLine() {
    QFETCH(QByteArray, header);
    QFETCH(QString, reason);
    QFETCH(int, status);
    FormFixture fx(withListener(loopbackListener()));
    // A source address used only here, so the debug line can be compared with the sender's address
    // in it.
    RawClient client(listenerPort(fx), QHostAddress(QStringLiteral("127.0.0.3")));
    // The body is {} in each case: as one chunk of 2 bytes and the closing chunk of size 0, or as
    // it stands.
    client.socket.write(
        "POST /hook HTTP/1.1\r\nHost: 127.0.0.1\r\n" + header + "\r\n" +
        (header.contains("chunked") ? QByteArray("2\r\n{}\r\n0\r\n\r\n") : QByteArray("{}")));
    QTRY_VERIFY_WITH_TIMEOUT(client.closed(), Timeout);
    if (status == 0) {
        QVERIFY(client.received.startsWith("HTTP/1.1 200 OK\r\n"));
        QVERIFY(client.received.endsWith(ThankYou));
    } else {
        const QByteArray statusLine = "HTTP/1.1 " + QByteArray::number(status) + ' ' +
                                      tw::listener::reasonPhrase(status) + "\r\n";
        QVERIFY2(client.received.startsWith(statusLine), client.received.constData());
        QVERIFY(!client.received.contains(ThankYou));
    }
    const QStringList lines = fx.platform.debugLines.filter(QStringLiteral("body"));
    if (reason.isEmpty()) {
        QVERIFY(lines.isEmpty());
        return;
    }
    // Comparing the whole filtered list also rules out a second line about the same body.
    QCOMPARE(lines, QStringList{
                        QStringLiteral("Signal listener: the body from 127.0.0.3 was not read (%1)")
                            .arg(reason)});
}

void TestSignalListener::rowsInArrivalOrder() {
    FormFixture fx(withListener(loopbackListener()));
    RawClient first(listenerPort(fx));
    RawClient second(listenerPort(fx));
    QTRY_VERIFY_WITH_TIMEOUT(
        first.received.endsWith(ExpectedBody) && second.received.endsWith(ExpectedBody), Timeout);
    // The names give the order of connecting, and the later connection speaks first. The rows have
    // to follow the order of the signals.
    second.socket.write("POST {\"signal\":\"short\",\"message\":\"second\"}\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(second.closed(), Timeout);
    QVERIFY(!first.closed());
    first.socket.write("POST {\"signal\":\"long\",\"message\":\"first\"}\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(first.closed(), Timeout);
    const QList<QStringList> rows = signalRows(fx);
    QCOMPARE(rows.size(), 2);
    // The newest row comes first, so the signal sent last is at index 0.
    QCOMPARE(rows.at(0).at(3), QStringLiteral("first"));
    QCOMPARE(rows.at(1).at(3), QStringLiteral("second"));
}

void TestSignalListener::listenFailure_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("portTaken");
    QTest::newRow("port taken") << QStringLiteral("127.0.0.1") << true;
    QTest::newRow("address that is none") << QStringLiteral("not-an-address") << false;
}

void TestSignalListener::listenFailure() {
    QFETCH(QString, address);
    QFETCH(bool, portTaken);

    // Keeps its port occupied until the test ends, which makes listening on the same one fail.
    QTcpServer other;
    QVERIFY(other.listen(QHostAddress::LocalHost, 0));
    // For the bad address a closed port is used, so that the address is the only reason for the
    // failure.
    const quint16 port = portTaken ? other.serverPort() : tw::test::closedLoopbackPort();
    tw::ListenerConfig listener = loopbackListener(port);
    listener.address = address;

    // The form has to come up even though listening fails; the failure is reported through
    // SocketServerDown and an event row, and the row names the port in both cases.
    FormFixture fx(withListener(listener));
    QVERIFY(fx.data->SocketServerDown);
    QVERIFY(!fx.data->MyServer->isListening());
    QCOMPARE(fx->eventList().row(0).subItems,
             QStringList({"Socket error", "", "",
                          QStringLiteral("Unable to listen on port %1").arg(port)}));
    // The debug lines still came first.
    QVERIFY(fx.platform.debugLines.value(0).startsWith(QStringLiteral("I am \"")));
    // The rest of the program runs: rows still reach the event list.
    fx->AddEventRowNow({QStringLiteral("after")});
    QCOMPARE(fx->eventList().row(0).subItems.at(0), QStringLiteral("after"));
}

void TestSignalListener::backgroundExceptions() {
    FormFixture fx(withListener(loopbackListener()));
    const std::runtime_error error("escaped");
    // Set to the opposite of what is expected before each call, so the checks prove that the
    // handler itself wrote the value. An exception on the server leaves it open, while one on a
    // client lets that connection close; no client object is needed for this.
    bool canClose = true;
    fx.data->MyServerBgException(fx.data->MyServer, error, canClose);
    QVERIFY(!canClose);
    canClose = false;
    fx.data->ClientBgException(nullptr, error, canClose);
    QVERIFY(canClose);
}

// Supplies main, which creates the application object and runs the private slots of the class. The
// .moc file is included after it because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_MAIN(TestSignalListener)
#include "tst_signal_listener.moc"
