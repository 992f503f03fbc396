// SPDX-License-Identifier: GPL-3.0-or-later
// A stop by SIGTERM, SIGINT or SIGHUP, sent to the real program, in the
// window and in --headless: the run ends with status 0, the recording holds
// the last message that came, the running copy's socket goes, and the
// history is checkpointed and closed, so history.sqlite copied alone holds
// every row. The stream is a loopback TLS server in this process.

#include "FrameBuilder.h"
#include "LoopbackPort.h"
#include "RunningCopy.h"
#include "StopSignals.h"
#include "TlsTestServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/prctl.h>
#include <vector>

namespace {

constexpr int StartMs = 60000; // a sanitizer build starts slowly

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bytes the kernel holds for the program on its end of the stream, from
// /proc/net/tcp ("local rem st tx:rx"); -1 when the connection is not there.
qint64 unreadBytes(quint16 localPort, quint16 remotePort) {
    const QList<QByteArray> lines = readFile("/proc/net/tcp").split('\n');
    const QByteArray local =
        ":" + QByteArray::number(localPort, 16).toUpper().rightJustified(4, '0');
    const QByteArray remote =
        ":" + QByteArray::number(remotePort, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() > 4 && f[1].endsWith(local) && f[2].endsWith(remote))
            return f[4].split(':').value(1).toLongLong(nullptr, 16);
    }
    return -1;
}

// Rows of a history file opened by itself, in a folder of its own.
qint64 rowsIn(const QString& file) {
    qint64 rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "copy");
        db.setDatabaseName(file);
        QSqlQuery q(db);
        if (db.open() && q.exec("SELECT count(*) FROM events") && q.next())
            rows = q.value(0).toLongLong();
    }
    QSqlDatabase::removeDatabase("copy");
    return rows;
}

} // namespace

class TestStopSignals : public QObject {
    Q_OBJECT

    tw::test::TestCertificates certs_;

private slots:
    void stopEndsTheRunCleanly_data();
    void stopEndsTheRunCleanly();
    void signalBeforeTheLoopWaitsForIt();
    void hangupIgnoredAtStartStaysIgnored();
};

void TestStopSignals::stopEndsTheRunCleanly_data() {
    QTest::addColumn<bool>("headless");
    QTest::addColumn<int>("signalNumber");
    for (const bool headless : {false, true})
        for (const int signalNumber : tw::StopSignals::Watched)
            QTest::addRow("%s, %s", headless ? "headless" : "window", sigabbrev_np(signalNumber))
                << headless << signalNumber;
}

void TestStopSignals::stopEndsTheRunCleanly() {
    QFETCH(bool, headless);
    QFETCH(int, signalNumber);
    QVERIFY2(certs_.ok(), qPrintable(certs_.error()));
    const auto identity = certs_.server("stream", "localhost", "DNS:localhost,IP:127.0.0.1");
    QVERIFY(identity);
    tw::test::TlsTestServer exchange(*identity);
    QVERIFY(exchange.listening());

    QTemporaryDir dir;
    const QString ini = dir.filePath("whales.ini");
    writeFile(ini, "[default]\nautoconnect=1\n[stream]\nhost=127.0.0.1\nport=" +
                       QByteArray::number(exchange.port()) + "\ncafile=" +
                       certs_.caFile().toUtf8() + "\n[listener]\naddress=127.0.0.1\nport=" +
                       QByteArray::number(tw::test::closedLoopbackPort()) + "\n");
    const QString recording = dir.filePath("rec.txt");
    const QString history = dir.filePath("history.sqlite");
    const QString socket = tw::RunningCopy::socketPath(ini.toStdString());

    QProcess tidewatch;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    if (headless)
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
    tidewatch.setProcessEnvironment(env);
    tidewatch.setWorkingDirectory(dir.path());
    // A copy left running would hold the display after a failed test.
    tidewatch.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    QStringList arguments{"--config", ini, "--record", recording};
    if (headless)
        arguments << "--headless";
    tidewatch.start(TW_PROGRAM, arguments);
    QVERIFY(tidewatch.waitForStarted());
    const auto kill = qScopeGuard([&] {
        tidewatch.kill();
        tidewatch.waitForFinished();
    });

    // Connected and upgraded; the first message written by the periodic write.
    QTRY_VERIFY_WITH_TIMEOUT(exchange.client() && exchange.request.endsWith("\r\n\r\n"), StartMs);
    exchange.send(tw::test::textFrame(tw::test::tradeMessage("41000", 10, "Buy")));
    QTRY_VERIFY_WITH_TIMEOUT(readFile(recording).contains("41000"), 20000);
    // Rows sit in the write-ahead log until the store is checkpointed.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(history + "-wal").size() > 0, 20000);
    if (!headless)
        QVERIFY(QFile::exists(socket));

    // The last message before the stop has been read, and is still buffered.
    exchange.send(tw::test::textFrame(tw::test::tradeMessage("42424", 10, "Sell")));
    const quint16 programPort = exchange.client()->peerPort();
    QTRY_COMPARE_WITH_TIMEOUT(exchange.client()->bytesToWrite(), 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(unreadBytes(programPort, exchange.port()), 0, 10000);
    ::kill(pid_t(tidewatch.processId()), signalNumber);

    QVERIFY(tidewatch.waitForFinished(30000));
    QCOMPARE(tidewatch.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tidewatch.exitCode(), 0);
    const QByteArray err = tidewatch.readAllStandardError();
    if (headless)
        QVERIFY2(err.contains("<6>Tidewatch stopped\n"), err.constData());

    const QByteArray recorded = readFile(recording);
    QVERIFY2(recorded.contains("42424"), recorded.constData());
    QVERIFY(recorded.endsWith('\n'));
    QVERIFY(!QFile::exists(socket));
    for (const char* beside : {"-wal", "-shm", ".lock"})
        QVERIFY2(!QFile::exists(history + beside), beside);

    // history.sqlite alone is the whole history.
    QTemporaryDir backup;
    QVERIFY(QFile::copy(history, backup.filePath("history.sqlite")));
    QVERIFY2(rowsIn(backup.filePath("history.sqlite")) > 0, err.constData());
}

// A stop that comes before the event loop runs is not lost: it ends the
// loop as soon as it starts.
void TestStopSignals::signalBeforeTheLoopWaitsForIt() {
    int stops = 0;
    const tw::StopSignals watcher([&stops](int signalNumber) {
        QCOMPARE(signalNumber, SIGHUP);
        ++stops;
    });
    QVERIFY(watcher.watching());
    ::raise(SIGHUP); // the default would end this test here
    QCOMPARE(stops, 0);
    QTRY_COMPARE(stops, 1);
    // A second watcher at once cannot take the signals from the first.
    const tw::StopSignals second([](int) {});
    QVERIFY(!second.watching());
}

// Under nohup the end of the session is no stop; SIGTERM still is, and
// the ignore is there again afterwards.
void TestStopSignals::hangupIgnoredAtStartStaysIgnored() {
    ::signal(SIGHUP, SIG_IGN);
    const auto restore = qScopeGuard([] { ::signal(SIGHUP, SIG_DFL); });
    std::vector<int> stops;
    {
        const tw::StopSignals watcher(
            [&stops](int signalNumber) { stops.push_back(signalNumber); });
        QVERIFY(watcher.watching());
        ::raise(SIGHUP);
        ::raise(SIGTERM);
        QTRY_COMPARE(stops.size(), std::size_t(1));
        QCOMPARE(stops.front(), SIGTERM);
    }
    struct sigaction now {};
    ::sigaction(SIGHUP, nullptr, &now);
    QVERIFY(now.sa_handler == SIG_IGN);
}

QTEST_GUILESS_MAIN(TestStopSignals)
#include "tst_stop_signals.moc"
