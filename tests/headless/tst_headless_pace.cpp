// SPDX-License-Identifier: GPL-3.0-or-later
// tidewatch --headless --replay of Binance USD-M's recorded aggTrade frames,
// each stamped with its push time E: at --speed 1 the frames come as far
// apart as Binance pushed them (the parts of one order up to 151 ms), and
// the whale window sums up exactly what it sums up at --speed 0.

#include "LoopbackPort.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int LongWait = 90000;

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// "<E><TAB>binance<TAB><frame>" lines, as --record writes a venue's frames.
QByteArray stampedRecording() {
    QFile in(QStringLiteral(TW_TEST_DATA_DIR "/venues/binance_usdm_aggTrade_2021-04.jsonl"));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray out;
    for (const QByteArray& frame : in.readAll().split('\n')) {
        if (frame.trimmed().isEmpty())
            continue;
        const qint64 pushed =
            QJsonDocument::fromJson(frame).object().value("data").toObject().value("E").toInteger();
        out += QByteArray::number(pushed) + "\tbinance\t" + frame + '\n';
    }
    return out;
}

QProcessEnvironment withoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

// The summary line of the whale window: "<6>0:00:18 1,703.00 9,081.00 Binance DENTUSDT".
QByteArray totalsOf(const QByteArray& err) {
    for (const QByteArray& line : err.split('\n'))
        if (line.endsWith(" Binance DENTUSDT")) {
            const QList<QByteArray> words = line.split(' ');
            return words.size() >= 3 ? words[1] + ' ' + words[2] : QByteArray();
        }
    return {};
}

} // namespace

class TestHeadlessPace : public QObject {
    Q_OBJECT

private slots:
    void recordedPaceSumsUpAsAtOnce() {
        QTemporaryDir dir;
        const QByteArray recording = stampedRecording();
        QVERIFY(!recording.isEmpty());
        writeFile(dir.filePath("usdm.replay"), recording);
        // One order of DENTUSDT is a whale of 1,703 USD, its parts (1,116 and
        // 587 USD, 151 ms apart) are none.
        for (const char* speed : {"0", "1"})
            writeFile(dir.filePath(QStringLiteral("speed%1.ini").arg(speed)),
                      "[stream]\nhost=127.0.0.1\nport=" +
                          QByteArray::number(tw::test::closedLoopbackPort()) +
                          "\n[listener]\naddress=127.0.0.1\nport=" +
                          QByteArray::number(tw::test::closedLoopbackPort()) +
                          "\n[markets]\nbinance:DENTUSDT=1500\nbinance:KSMUSDT=1000000\n"
                          "binance:XMRUSDT=1000000\nbinance:YFIUSDT=1000000\n");

        // Both at once: the one at speed 1 takes the recording's 16 s.
        QProcess atOnce;
        QProcess paced;
        const auto stop = qScopeGuard([&] {
            for (QProcess* p : {&atOnce, &paced}) {
                p->kill();
                p->waitForFinished();
            }
        });
        QByteArray errAtOnce;
        QByteArray errPaced;
        for (auto [process, speed] : {std::pair{&atOnce, "0"}, std::pair{&paced, "1"}}) {
            process->setProcessEnvironment(withoutDisplay());
            process->setWorkingDirectory(dir.path());
            process->start(TW_PROGRAM,
                           {"--config", dir.filePath(QStringLiteral("speed%1.ini").arg(speed)),
                            "--headless", "--replay", dir.filePath("usdm.replay"), "--speed",
                            speed});
            QVERIFY(process->waitForStarted());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!totalsOf(errAtOnce += atOnce.readAllStandardError()).isEmpty() &&
                                     !totalsOf(errPaced += paced.readAllStandardError()).isEmpty(),
                                 LongWait);
        QVERIFY2(errPaced.contains("<6>Replay ended: 111 messages played from "),
                 errPaced.constData());
        QCOMPARE(totalsOf(errAtOnce), QByteArray("1,703.00 9,081.00"));
        QCOMPARE(totalsOf(errPaced), totalsOf(errAtOnce));
    }
};

QTEST_GUILESS_MAIN(TestHeadlessPace)
#include "tst_headless_pace.moc"
