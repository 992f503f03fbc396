// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileContents.h"
#include "ReplayLine.h"
#include "StreamRecorder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using tw::replay::parseReplayLine;
using tw::replay::StreamRecorder;

namespace {

using tw::test::fileContents;

} // namespace

// Drives a StreamRecorder against plain files, /dev/full, a folder and named pipes, checking what
// reaches the target and how failures are told. A typical test starts a recorder on a path, hands
// it messages with a time, and looks at the target after the recorder ends, is flushed or has had
// the event loop run. Failures arrive through the function given to the constructor, so the
// failure tests collect them in a list and check its length beside isRecording(). The tests share
// one temporary folder and stay apart by using different file names.
class TestStreamRecorder : public QObject {
    Q_OBJECT

private slots:
    void roundTrip();
    void appendsToAnExistingFile();
    void flushesWithinASecond();
    void fullDiskStopsRecordingOnce();
    void unopenableFileIsReported();
    void pipeNobodyReadsIsReportedAtOnce();
    void pipeWithAReaderGetsTheLines();
    void newRecordingIsTheUsersAlone();

private:
    QTemporaryDir dir_;
};

void TestStreamRecorder::roundTrip() {
    const QList<QByteArray> messages{
        R"({"info":"Welcome to the BitMEX Realtime API."})",
        R"({"success":true,"subscribe":"trade:XBTUSD"})",
        R"({"table":"trade","action":"insert","data":[{"side":"Buy","size":100,"price":9123.5}]})",
        "not json at all",
        QByteArray(100'000, 'x'), // longer than one buffer
    };
    const QString path = dir_.filePath("round.rec");
    {
        // QFAIL inside the lambda marks the test as failed but returns only from the lambda, so
        // the recorder carries on after it.
        StreamRecorder recorder([](const QString& reason) { QFAIL(qPrintable(reason)); });
        QVERIFY(recorder.start(path));
        // The time goes up by one for each message, so line i must carry 1765800000000 + i; a lost
        // or swapped line shows as a wrong time.
        qint64 t = 1'765'800'000'000;
        for (const QByteArray& m : messages)
            recorder.record(t++, m);
    } // the last lines reach the file when the recorder ends

    const QList<QByteArray> lines = fileContents(path).split('\n');
    // Each line ends in a newline, so splitting five lines gives six pieces, the last one empty.
    QCOMPARE(lines.size(), messages.size() + 1);
    QVERIFY(lines.last().isEmpty());
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const QByteArray& text = lines.at(i);
        const auto line = parseReplayLine({text.constData(), std::size_t(text.size())});
        QVERIFY(line);
        QCOMPARE(line->timeMs, std::optional<std::int64_t>(1'765'800'000'000 + i));
        QCOMPARE(QByteArray::fromStdString(std::string(line->message)), messages.at(i));
    }
}

void TestStreamRecorder::appendsToAnExistingFile() {
    const QString path = dir_.filePath("append.rec");
    for (int run = 0; run < 2; ++run) {
        // The recorder lives for one pass of the loop. Its end writes out the buffered line and
        // lets the second pass open a file that already has content.
        StreamRecorder recorder({});
        QVERIFY(recorder.start(path));
        recorder.record(run, "m");
    }
    QCOMPARE(fileContents(path), QByteArray("0\tm\n1\tm\n"));
}

void TestStreamRecorder::flushesWithinASecond() {
    const QString path = dir_.filePath("flush.rec");
    StreamRecorder recorder({});
    QVERIFY(recorder.start(path));
    recorder.record(42, "{}");
    QCOMPARE(fileContents(path), QByteArray()); // buffered
    // The macro runs the event loop while it polls, which lets a timed flush happen without a call
    // to flush(). The 5000 ms limit is looser than the second in the test's name.
    QTRY_COMPARE_WITH_TIMEOUT(fileContents(path), QByteArray("42\t{}\n"), 5000);
    QVERIFY(recorder.isRecording());
}

void TestStreamRecorder::fullDiskStopsRecordingOnce() {
    QStringList reports;
    StreamRecorder recorder([&](const QString& reason) { reports << reason; });
    // Opening /dev/full works, but each write to it fails with "no space left". That is why
    // start() succeeds here and the report comes only once flush() writes.
    QVERIFY(recorder.start(QStringLiteral("/dev/full")));
    recorder.record(1, "{}");
    recorder.flush();
    QCOMPARE(reports.size(), 1);
    QVERIFY2(reports.first().contains("/dev/full"), qPrintable(reports.first()));
    QVERIFY(!recorder.isRecording());
    // Twice FlushBytes is more than one buffer's worth, so a recorder that still took messages
    // would have to write again and report a second time.
    recorder.record(2, QByteArray(StreamRecorder::FlushBytes * 2, 'x'));
    recorder.flush();
    QTest::qWait(0);
    QCOMPARE(reports.size(), 1);
}

void TestStreamRecorder::unopenableFileIsReported() {
    QStringList reports;
    StreamRecorder recorder([&](const QString& reason) { reports << reason; });
    QVERIFY(!recorder.start(dir_.path())); // a folder
    QCOMPARE(reports.size(), 1);
    QVERIFY(!recorder.isRecording());
    recorder.record(1, "{}");
    QCOMPARE(reports.size(), 1);
}

void TestStreamRecorder::pipeNobodyReadsIsReportedAtOnce() {
    const QString path = dir_.filePath("nobody.fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QStringList reports;
    StreamRecorder recorder([&](const QString& reason) { reports << reason; });
    // A plain blocking open of a pipe for writing waits until a reader appears, which would hang
    // the test here.
    QVERIFY(!recorder.start(path)); // returns: nothing waits for a reader
    QCOMPARE(reports, QStringList{"cannot open " + path + ": no program reads from this pipe"});
    QVERIFY(!recorder.isRecording());
}

void TestStreamRecorder::pipeWithAReaderGetsTheLines() {
    const QString path = dir_.filePath("read.fifo");
    const QByteArray name = QFile::encodeName(path);
    QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    // The read end must be open before start(), or the recorder would refuse the pipe. O_NONBLOCK
    // lets this open return although no writer exists yet.
    const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    QStringList reports;
    StreamRecorder recorder([&](const QString& reason) { reports << reason; });
    QVERIFY(recorder.start(path));
    recorder.record(7, "{\"a\":1}");
    recorder.flush();
    char buffer[64] = {};
    // The ten bytes are "7", a tab, seven characters of message and the newline. The buffer was
    // zeroed, so the text in it ends right after them.
    QCOMPARE(::read(reader, buffer, sizeof buffer), ssize_t(10));
    QCOMPARE(QByteArray(buffer), QByteArray("7\t{\"a\":1}\n"));

    // A reader that is behind makes nothing wait: the rest goes later.
    const QByteArray big(StreamRecorder::FlushBytes, 'x');
    for (int i = 0; i < 4; ++i)
        recorder.record(i, big);
    QVERIFY(recorder.isRecording());
    QVERIFY(reports.isEmpty());

    // A reader gone ends the recording with a row, not the program with SIGPIPE.
    ::close(reader);
    // With the only reader closed, writing to the pipe fails with EPIPE and raises SIGPIPE, whose
    // default action would end the test program.
    recorder.record(8, "{}");
    recorder.flush();
    QCOMPARE(reports.size(), 1);
    QVERIFY2(reports.first().startsWith("cannot write " + path + ": "),
             qPrintable(reports.first()));
    QVERIFY(!recorder.isRecording());
}

// A new recording is 0600 whatever the umask; one the user made keeps its mode.
void TestStreamRecorder::newRecordingIsTheUsersAlone() {
    const mode_t umaskBefore = ::umask(022);
    const QString fresh = dir_.filePath("fresh.rec");
    const QString kept = dir_.filePath("kept.rec");
    // QFile asks for mode 0666 and the umask of 022 takes away the write bits for group and
    // others, which leaves 0644. Fixing the umask makes that number the same on each machine.
    const bool made = QFile(kept).open(QIODevice::WriteOnly);
    for (const QString& path : {fresh, kept}) {
        StreamRecorder recorder({});
        QVERIFY(recorder.start(path));
        recorder.record(1, "m");
    }
    ::umask(umaskBefore);
    QVERIFY(made);
    // The value for a failed stat() lies above the 07777 mask, so it can equal neither expected
    // mode.
    const auto mode = [](const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777
                                                                       : 01000'0000u;
    };
    QCOMPARE(mode(fresh), 0600u);
    QCOMPARE(mode(kept), 0644u);
}

QTEST_GUILESS_MAIN(TestStreamRecorder)
#include "tst_stream_recorder.moc"
