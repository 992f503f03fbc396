// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplaySource.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using tw::replay::ReplaySource;

// Plays recordings from real files and pipes through ReplaySource and checks what reaches its
// sink. start opens the path and returns before the first message; the messages then come from the
// event loop, so the tests wait on the finished signal, which carries the number played. The cases
// cover pacing, sharing the loop with other timers, stopping from inside the sink, a path that
// can't be opened, and pipes whose data arrives in pieces.
class TestReplaySource : public QObject {
    Q_OBJECT

private slots:
    void playsEveryMessageInOrder_data();
    void playsEveryMessageInOrder();
    void speedZeroLetsTheEventLoopRun();
    void stopFromTheSinkEndsThePlay();
    void missingFileFails();
    void pipesPlayWhatArrives_data();
    void pipesPlayWhatArrives();

private:
    QString write(const QString& name, const QByteArray& text);
    // Removes the recordings and the named pipe when the test object goes.
    QTemporaryDir dir_;
};

// The file is closed when f goes out of scope, so its text is on disk before a source opens the
// path. An empty path means the file could not be created.
QString TestReplaySource::write(const QString& name, const QByteArray& text) {
    const QString path = dir_.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(text);
    return path;
}

void TestReplaySource::playsEveryMessageInOrder_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<double>("speed");
    QTest::addColumn<QList<QByteArray>>("messages");
    // Six lines but five messages: the blank one is skipped and not counted. The text that isn't
    // JSON is played like the others, and the last line counts without a line end. At the recorded
    // pace the whole takes about 40 ms.
    const QByteArray recorded = "1000\t{\"info\":\"Welcome\"}\n"
                                "1010\t{\"success\":true}\n"
                                "\n"
                                "1030\t{\"table\":\"trade\"}\r\n"
                                "1030\tunreadable ]}\n"
                                "1040\t{\"last\":1}";
    const QList<QByteArray> recordedMessages{"{\"info\":\"Welcome\"}", "{\"success\":true}",
                                             "{\"table\":\"trade\"}", "unreadable ]}",
                                             "{\"last\":1}"};
    QTest::newRow("recorded, speed 0") << recorded << 0.0 << recordedMessages;
    QTest::newRow("recorded, recorded pace") << recorded << 1.0 << recordedMessages;
    QTest::newRow("recorded, 10 times faster") << recorded << 10.0 << recordedMessages;
    QTest::newRow("plain capture") << QByteArray("{\"a\":1}\n{\"b\":2}\n") << 1.0
                                   << QList<QByteArray>{"{\"a\":1}", "{\"b\":2}"};
    QTest::newRow("empty file") << QByteArray() << 0.0 << QList<QByteArray>{};
}

void TestReplaySource::playsEveryMessageInOrder() {
    QFETCH(QByteArray, file);
    QFETCH(double, speed);
    QFETCH(QList<QByteArray>, messages);
    // The row's tag names the file, which gives each row a recording of its own.
    const QString path = write(QString::fromLatin1(QTest::currentDataTag()), file);
    QList<QByteArray> played;
    ReplaySource source([&](const QByteArray& m) { played << m; });
    QSignalSpy started(&source, &ReplaySource::started);
    QSignalSpy finished(&source, &ReplaySource::finished);
    QVERIFY(source.start(path, speed));
    // No event loop has run since start, so the signal must have been sent from within it.
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first().first().toString(), path);
    QVERIFY(played.isEmpty()); // nothing plays inside start()
    // Waiting after start loses nothing, because the end can't come before the loop runs. Even the
    // empty file reports its end this way, with a count of 0.
    QVERIFY(finished.wait(10'000));
    QCOMPARE(played, messages);
    QCOMPARE(finished.first().first().toLongLong(), qint64(messages.size()));
    QVERIFY(!source.isPlaying());
}

void TestReplaySource::speedZeroLetsTheEventLoopRun() {
    // Timers of the rest of the program keep running between batches.
    constexpr int Lines = ReplaySource::BatchMessages * 8;
    QByteArray text;
    // The lines lie a second apart, so a replay that ignored speed 0 would run far past the 30
    // seconds allowed below.
    for (int i = 0; i < Lines; ++i)
        text += QByteArray::number(1000 + i * 1000) + "\t{\"n\":" + QByteArray::number(i) + "}\n";
    const QString path = write(QStringLiteral("many.rec"), text);

    int played = 0;
    // -1 means the timer has not fired, which is told apart from firing before the first message.
    int playedAtFirstTick = -1;
    ReplaySource source([&](const QByteArray&) { ++played; });
    QTimer other;
    other.setSingleShot(true);
    connect(&other, &QTimer::timeout, this, [&] { playedAtFirstTick = played; });
    QSignalSpy finished(&source, &ReplaySource::finished);
    QVERIFY(source.start(path, 0.0));
    // Fires as soon as the loop gets to it. With eight batches to play, a source that returns to
    // the loop between them lets the tick in early; one that plays straight through would leave it
    // to see the full count.
    other.start(0);
    QVERIFY(finished.wait(30'000));
    QCOMPARE(finished.first().first().toLongLong(), qint64(Lines));
    QCOMPARE(played, Lines);
    QVERIFY(playedAtFirstTick >= 0);
    QVERIFY2(playedAtFirstTick < Lines, "the replay held the event loop to the end");
}

void TestReplaySource::stopFromTheSinkEndsThePlay() {
    const QString path = write(QStringLiteral("stop.rec"), "{}\n{}\n{}\n{}\n");
    // The sink has to reach the source it is handed to, which doesn't exist yet when the lambda is
    // written. The pointer is set before start, so it is valid by the first message.
    ReplaySource* self = nullptr;
    int played = 0;
    ReplaySource source([&](const QByteArray&) {
        // Stops in the middle of a batch, with the source still inside its call to the sink.
        if (++played == 2)
            self->stop();
    });
    self = &source;
    QSignalSpy finished(&source, &ReplaySource::finished);
    QVERIFY(source.start(path, 0.0));
    QVERIFY(finished.wait(10'000));
    QCOMPARE(finished.size(), 1);
    // A stopped play still reports its end, once, with the messages played so far: 2 of 4.
    QCOMPARE(finished.first().first().toLongLong(), qint64(2));
    // Gives a message that was still queued the time to show up before the count is checked again.
    QTest::qWait(10);
    QCOMPARE(played, 2);
}

void TestReplaySource::missingFileFails() {
    ReplaySource source([](const QByteArray&) { QFAIL("nothing to play"); });
    QSignalSpy failed(&source, &ReplaySource::failed);
    QSignalSpy started(&source, &ReplaySource::started);
    QVERIFY(!source.start(dir_.filePath("missing.rec"), 1.0));
    // The failure is reported within start, so no waiting is needed, and started is not sent for
    // it.
    QCOMPARE(failed.size(), 1);
    QVERIFY(failed.first().first().toString().contains("missing.rec"));
    QCOMPARE(started.size(), 0);
    QVERIFY(!source.isPlaying());
}

void TestReplaySource::pipesPlayWhatArrives_data() {
    QTest::addColumn<bool>("named");
    QTest::newRow("named pipe, its writer comes later") << true;
    QTest::newRow("anonymous pipe, as <(cat file)") << false;
}

void TestReplaySource::pipesPlayWhatArrives() {
    QFETCH(bool, named);
    QString path;
    // -1 marks an end that isn't open. The anonymous pipe has its writer from the beginning, the
    // named one gets it after the source has started.
    int writer = -1;
    int pipeEnds[2] = {-1, -1};
    if (named) {
        path = dir_.filePath("replay.fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QCOMPARE(::pipe(pipeEnds), 0);
        // This path names a descriptor of the running process, the form a shell passes for
        // <(command).
        path = QStringLiteral("/dev/fd/%1").arg(pipeEnds[0]);
        writer = pipeEnds[1];
    }
    QList<QByteArray> played;
    ReplaySource source([&](const QByteArray& m) { played << m; });
    QSignalSpy finished(&source, &ReplaySource::finished);
    // A plain blocking open of a named pipe for reading would wait here for a writer, and the test
    // opens that writer further down in the same thread.
    QVERIFY(source.start(path, 0.0)); // returns at once, writer or not
    if (!named)
        ::close(pipeEnds[0]); // the source holds its own
    QTest::qWait(50);
    QCOMPARE(finished.size(), 0); // no writer yet is no end

    if (named) {
        // Opening for writing blocks until someone has the pipe open for reading, so this relies
        // on the source having opened it in start.
        writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        QVERIFY(writer >= 0);
    }
    // Lines cut anywhere, the last without its line end.
    for (const char* piece : {"1000\t{\"a\"", ":1}\n1010\t{\"b\":2}\n\n10", "20\t{\"c\":3}"}) {
        // The first cut falls inside a message and the second inside a time: "10" and "20" must
        // join to 1020. The source has to keep an unfinished line until the rest arrives.
        QVERIFY(::write(writer, piece, std::strlen(piece)) > 0);
        // Runs the loop between the pieces, so that they are read one by one and not as a single
        // block.
        QTest::qWait(20);
    }
    // The third line has no line end and the writer is still open, so more could follow. Closing
    // the writer is what ends the play.
    QCOMPARE(finished.size(), 0);
    ::close(writer);
    QVERIFY(finished.wait(10'000));
    // The cut lines come out whole, the blank one is skipped, and the unfinished last line is
    // played once the pipe ends.
    QCOMPARE(played, (QList<QByteArray>{"{\"a\":1}", "{\"b\":2}", "{\"c\":3}"}));
    QCOMPARE(finished.first().first().toLongLong(), qint64(3));
}

QTEST_GUILESS_MAIN(TestReplaySource)
#include "tst_replay_source.moc"
