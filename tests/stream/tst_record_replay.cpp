// SPDX-License-Identifier: GPL-3.0-or-later
// --record then --replay: a session recorded from a real WebSocket server
// (python3-websockets replaying the captures) and played back at --speed 0
// ends the same way: summary rows, notifications and the gauge.

#include "EventHistory.h"
#include "EventListModel.h"
#include "FormStreamFixture.h"
#include "ReplayFeed.h"
#include "TestCertificates.h"
#include "VCDProgress.h"

#include <QProcess>
#include <QPushButton>
#include <QSslSocket>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <array>
#include <sys/stat.h>

using namespace tw::test;

namespace {

// Records a session with a local server process, plays the recording back in a second window and
// compares how both ended; another test gives the recorder a target it cannot open. settle waits
// for a run to finish and reduces it to an Outcome, the form in which the two runs are compared.
// The certificate made in initTestCase is needed before the server can start, and cleanupTestCase
// ends that process if a test left it running.
const QString Python = QStringLiteral("/usr/bin/python3");
const QString ReplayTool = QStringLiteral(TW_SOURCE_DIR "/tools/replay_server.py");
const QString Trades = QStringLiteral(TW_TEST_DATA_DIR "/exchange/trade_messages.jsonl");
const QString Others = QStringLiteral(TW_TEST_DATA_DIR "/exchange/other_messages.jsonl");
// Alerts as notifications, so that every level alert is seen.
const QByteArray Settings = "[default]\nautoconnect=0\nwinnotifications=1\nOnlyPumps=0\n";

// Only what has to be equal in both runs; settle cuts the clock-dependent parts out of the texts.
struct Outcome {
    QList<QStringList> summaries; // without the round time, which follows the clock
    QStringList notifications;
    std::int64_t gauge = 0;
    std::int32_t bullBuy = 0;
};

// Waits for the last whale window to close, then reads what the run left.
Outcome settle(FormStreamFixture& fx) {
    Outcome outcome;
    // The macro leaves its function with a plain return on failure, which a function returning
    // Outcome does not allow, so a lambda takes it. After a time-out the failure is recorded and
    // the code below still runs.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(!fx->PurchaseCounter->isActive(), 60000); }();
    const tw::EventListModel& list = fx->eventList();
    // Row 0 is the newest, so counting down gives the order in which the rows were added.
    for (int i = list.count() - 1; i >= 0; --i)
        if (tw::EventHistory::kindOf(list.row(i).caption, list.row(i).subItems) ==
            tw::history::RowKind::Summary)
            outcome.summaries << list.row(i).subItems.mid(1);
    // Level alerts begin with the wall-clock time of the order.
    for (const auto& n : fx.platform.notifications)
        outcome.notifications << n.title + u'|' + n.text.section(QStringLiteral(" - "), -1);
    outcome.gauge = fx.control<TVCDProgress>("BullGauge")->ProgressPosition();
    outcome.bullBuy = fx->BullBuy;
    return outcome;
}

// Rows with a single sub-item, oldest first; here these are the messages about recording and
// replay.
QStringList sentences(const FormStreamFixture& fx) {
    QStringList found;
    for (int i = fx->eventList().count() - 1; i >= 0; --i)
        if (fx->eventList().row(i).subItems.size() == 1)
            found << fx->eventList().row(i).subItems.first();
    return found;
}

// Port 0 lets the system pick a free port. Its number is read while probe still listens, and
// nobody listens there afterwards, so a connection attempt finds no server.
quint16 closedLoopbackPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // closed again when probe goes
}

// The captures hold one whale order; alerts of every level need more.
QString writeWhaleOrders(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // Sizes from 100000 to 5200000 on both sides, in no sorted order.
    const std::array<std::pair<int, const char*>, 12> orders{{{150000, "Buy"},
                                                              {260000, "Sell"},
                                                              {420000, "Buy"},
                                                              {100000, "Buy"},
                                                              {1200000, "Sell"},
                                                              {310000, "Buy"},
                                                              {4100000, "Buy"},
                                                              {180000, "Sell"},
                                                              {2500000, "Sell"},
                                                              {900000, "Buy"},
                                                              {5200000, "Sell"},
                                                              {130000, "Buy"}}};
    // One higher for each order, 60000 to 60011, so no two orders share a price.
    int price = 60000;
    for (const auto& [size, side] : orders)
        f.write(QString(R"({"table":"trade","action":"insert","data":[)"
                        R"({"timestamp":"2021-04-17T16:41:00.000Z","symbol":"XBTUSD",)"
                        R"("side":"%1","size":%2,"price":%3}]})"
                        "\n")
                    .arg(QString::fromLatin1(side))
                    .arg(size)
                    .arg(price++)
                    .toUtf8());
    // f is closed on return, so the lines are written out before the server process gets the path.
    return path;
}

// A file ending in a newline splits into one empty piece too many ("a\nb\n" gives "a", "b" and
// ""). It is removed so that the size equals the number of messages. An unreadable file gives an
// empty list.
QList<QByteArray> linesOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = f.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class TestRecordReplay : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void replayEndsLikeTheRecordedSession();
    void unwritableRecordingStopsOnlyItself_data();
    void unwritableRecordingStopsOnlyItself();
    void cleanupTestCase();

private:
    // Owns the temporary folder that holds the files identity_ names, so it has to live as long as
    // they are used.
    TestCertificates certs_;
    std::optional<ServerIdentity> identity_;
    QProcess server_;
    QTemporaryDir dir_;
};

void TestRecordReplay::initTestCase() {
    // Skipping here skips all the tests of this class.
    if (!QFile::exists(Python))
        QSKIP("/usr/bin/python3 is not installed");
    QVERIFY2(certs_.ok(), qPrintable(certs_.error()));
    identity_ = certs_.server(QStringLiteral("replay"), QStringLiteral("localhost"),
                              QStringLiteral("DNS:localhost,IP:127.0.0.1"));
    QVERIFY(identity_);
}

// The live run has its own scope, so its window is gone before the recording is read and a second
// window plays it.
void TestRecordReplay::replayEndsLikeTheRecordedSession() {
    // Errors of the tool go to the test's own output, which keeps standard output clear for the
    // port number.
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.start(Python,
                  {ReplayTool, "--cert", identity_->certFile, "--key", identity_->keyFile,
                   "--close", Trades, Others, writeWhaleOrders(dir_.filePath("whales.jsonl"))});
    QVERIFY(server_.waitForStarted(30000));
    // The second condition ends the wait at once if the tool exits early, instead of using up the
    // full minute.
    QTRY_VERIFY_WITH_TIMEOUT(server_.canReadLine() || server_.state() == QProcess::NotRunning,
                             60000);
    // Text that is not a number gives 0, which the next check reports.
    const quint16 port = server_.readLine().trimmed().toUShort();
    QVERIFY2(port != 0, "the replay tool did not report its port");

    tw::StreamConfig stream;
    stream.host = "127.0.0.1";
    stream.port = port;
    stream.caFile = certs_.caFile();
    const QString recording = dir_.filePath("session.txt");

    Outcome live;
    std::uint64_t received = 0;
    {
        FormStreamFixture fx(stream, Settings, [&](tw::AppConfig& config) {
            config.recordFile = recording.toStdString();
        });
        fx->btnConnectClick(fx.control<QPushButton>("btnConnect"));
        QTRY_COMPARE_WITH_TIMEOUT(fx.disconnectedRows(), 1, 240000);
        // settle runs the event loop, where this timer could open another session and add messages
        // to the recording after they were counted.
        fx->BitmexReconnect->stop(); // one session only
        server_.kill();
        server_.waitForFinished(10000);
        received = fx.session().counters().messages;
        live = settle(fx);
        // The lost connection must not have ended the recording.
        QVERIFY(fx->replayFeed()->recording());
    }
    // Two empty outcomes would compare as equal and prove nothing.
    QVERIFY(!live.summaries.isEmpty());
    QVERIFY(!live.notifications.isEmpty());

    // Every message, with its receive time, the welcome included.
    const QList<QByteArray> lines = linesOf(recording);
    QCOMPARE(std::uint64_t(lines.size()), received);
    for (const QByteArray& line : lines) {
        // A line is the receive time, a tab and the message. A position of -1 means no tab and 0
        // means no time, so both fail.
        const qsizetype tab = line.indexOf('\t');
        QVERIFY(tab > 0);
        bool ok = false;
        // The bound makes sure of milliseconds since the epoch: a present-day time in seconds has
        // only ten digits and fails.
        QVERIFY(line.left(tab).toLongLong(&ok) > 1'600'000'000'000 && ok);
    }
    // The welcome and the subscription answers too.
    QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QByteArray& line) {
        return line.contains("\"info\":\"Welcome");
    }));
    QVERIFY(std::any_of(lines.begin(), lines.end(),
                        [](const QByteArray& line) { return line.contains("\"subscribe\""); }));

    // The recorded server is gone, and this port makes sure the second window cannot get its data
    // from any server.
    stream.port = closedLoopbackPort();
    FormStreamFixture fx(stream, Settings, [&](tw::AppConfig& config) {
        config.replayFile = recording.toStdString();
        config.replaySpeed = 0.0;
    });
    // No exchange while the replay stands in for it.
    fx.control<QPushButton>("btnConnect")->click();
    // The button and the reconnect timer are the two ways to a connection tried here; the handler
    // is called directly to avoid waiting for the timer.
    fx->BitmexReconnectTimer(fx->BitmexReconnect);
    QCOMPARE(fx->WebSockets->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(!fx.control<QPushButton>("btnConnect")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!fx->replayFeed()->replaying(), 60000);
    const QString name = QDir::toNativeSeparators(recording);
    // The two sentences must be the only ones, and the count must match the lines in the file.
    QCOMPARE(sentences(fx),
             (QStringList{
                 "Replay started: " + name,
                 QString("Replay ended: %1 messages played from %2").arg(lines.size()).arg(name)}));
    const Outcome replayed = settle(fx);
    QCOMPARE(replayed.summaries, live.summaries);
    QCOMPARE(replayed.notifications, live.notifications);
    QCOMPARE(replayed.gauge, live.gauge);
    QCOMPARE(replayed.bullBuy, live.bullBuy);
    // No connection was opened, so none may be reported as lost.
    QCOMPARE(fx.disconnectedRows(), 0);
    QCOMPARE(fx.session().counters().unreadable, 1u); // the captured settlement trade
}

// target is relative to the temporary folder; why is the reason expected at the end of the
// message.
void TestRecordReplay::unwritableRecordingStopsOnlyItself_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("why");
    QTest::newRow("missing folder") << "no such folder/session.txt"
                                    << "No such file or directory";
    // Nobody reads it: the window must not wait for a reader.
    QTest::newRow("pipe nobody reads") << "session.fifo"
                                       << "no program reads from this pipe";
}

void TestRecordReplay::unwritableRecordingStopsOnlyItself() {
    QFETCH(QString, target);
    QFETCH(QString, why);
    target = dir_.filePath(target);
    // The pipe has to exist before the window is built, since the constructor already tries to
    // open the recording.
    if (target.endsWith(".fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    tw::StreamConfig stream;
    stream.host = "127.0.0.1";
    stream.port = closedLoopbackPort();
    FormStreamFixture fx(stream, Settings,
                         [&](tw::AppConfig& config) { config.recordFile = target.toStdString(); });
    // Checked without waiting: the message must be there as soon as the constructor returns.
    QCOMPARE(sentences(fx), QStringList{"Recording stopped: cannot open " +
                                        QDir::toNativeSeparators(target) + ": " + why});
    QVERIFY(!fx->replayFeed()->recording());

    // The stream reads on.
    fx.startReading();
    QFile trades(Trades);
    QVERIFY(trades.open(QIODevice::ReadOnly));
    const QByteArray first = trades.readLine().trimmed();
    // Hands a captured trade straight to the session, with no socket involved, to show that
    // messages are still handled.
    fx.session().deliverMessage({first.constData(), std::size_t(first.size())});
    QCOMPARE(fx.session().counters().tradeMessages, 1u);
    // Still one sentence, so the failure was not reported again for this message.
    QCOMPARE(sentences(fx).size(), 1);
}

// A failed check leaves its test function early, possibly before the kill there, so the server may
// still be running.
void TestRecordReplay::cleanupTestCase() {
    if (server_.state() != QProcess::NotRunning) {
        server_.kill();
        server_.waitForFinished(10000);
    }
}

QTEST_MAIN(TestRecordReplay)
#include "tst_record_replay.moc"
