// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseServer.h"
#include "SoundPlayer.h"

#include <QAudio>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <csignal>
#include <numbers>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;
using tw::test::endWithParent;
using tw::test::PulseServer;

namespace {

// Samples per second for the generated tones, the recording and the analysis alike. The recorder
// passes it to parec as literal text, so a change here has to be made there too.
constexpr int Rate = 44100;
constexpr int Window = Rate / 10; // 100 ms: whole cycles of the test tones

// A mono 16-bit WAV tone at half of full scale.
QByteArray wavTone(double hz, double seconds) {
    // 4 seconds give 176400 samples, or 352800 bytes at two bytes each.
    const auto samples = static_cast<quint32>(seconds * Rate);
    QByteArray pcm;
    pcm.reserve(static_cast<qsizetype>(samples * 2));
    for (quint32 i = 0; i < samples; ++i) {
        // Stored low byte first, as WAV requires; the masks keep negative values right, so -2
        // becomes FE FF.
        const auto v = static_cast<qint16>(16384 * std::sin(2 * std::numbers::pi * hz * i / Rate));
        pcm.append(static_cast<char>(v & 0xFF)).append(static_cast<char>((v >> 8) & 0xFF));
    }
    const auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i)
            b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return b;
    };
    const auto le16 = [](quint16 v) {
        QByteArray b(2, '\0');
        b[0] = static_cast<char>(v & 0xFF);
        b[1] = static_cast<char>(v >> 8);
        return b;
    };
    // The RIFF size counts all that follows it: 4 bytes for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus the samples. One 16-bit channel needs 2 bytes per sample,
    // hence Rate * 2 bytes per second.
    return "RIFF"_ba + le32(36 + static_cast<quint32>(pcm.size())) + "WAVEfmt "_ba + le32(16) +
           le16(1) + le16(1) + le32(Rate) + le32(Rate * 2) + le16(2) + le16(16) + "data"_ba +
           le32(static_cast<quint32>(pcm.size())) + pcm;
}

bool writeFile(const QString& name, const QByteArray& bytes) {
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Records the null sink's monitor as mono 16-bit samples.
class Recorder {
public:
    ~Recorder() { stop(); }
    // Listens to what the sink plays. The low latency keeps the end of the recording close to the
    // present, which hearing() depends on.
    bool start(const QString& server) {
        endWithParent(parec_);
        parec_.start(u"parec"_s, {u"--server="_s + server, u"--device=tw_sink.monitor"_s,
                                  u"--raw"_s, u"--format=s16le"_s, u"--rate=44100"_s,
                                  u"--channels=1"_s, u"--latency-msec=20"_s});
        return parec_.waitForStarted(5000);
    }
    void stop() {
        if (parec_.state() == QProcess::NotRunning)
            return;
        parec_.terminate();
        if (!parec_.waitForFinished(5000)) {
            parec_.kill();
            parec_.waitForFinished(5000);
        }
    }
    // Takes in what has arrived since the last call; the other readers see only samples collected
    // here. Old data is kept, so an index stays valid. Half a sample at the end is not counted: 5
    // bytes are 2 samples, and the odd byte is completed by the next read.
    qsizetype samples() {
        pcm_ += parec_.readAllStandardOutput();
        return pcm_.size() / 2;
    }
    // The index must lie below the last samples() result. The bytes are joined unsigned, so the
    // low one cannot spread its sign: FE FF gives 0xFFFE, which is -2.
    qint16 at(qsizetype i) const {
        const auto lo = static_cast<quint8>(pcm_[2 * i]);
        const auto hi = static_cast<quint8>(pcm_[2 * i + 1]);
        return static_cast<qint16>(lo | (hi << 8));
    }
    // Amplitude of one frequency over [from, from + Window) (Goertzel).
    double amplitude(qsizetype from, double hz) const {
        const double k = 2 * std::cos(2 * std::numbers::pi * hz / Rate);
        double s1 = 0, s2 = 0;
        for (qsizetype i = from; i < from + Window; ++i) {
            const double s = at(i) + k * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        // Scaled to sample units, so a pure tone of amplitude 16384 comes out near 16384. In one
        // window 440 Hz makes 44 whole cycles and 880 Hz makes 88, so neither tone leaks into the
        // other's result.
        return 2 * std::sqrt(s1 * s1 + s2 * s2 - k * s1 * s2) / Window;
    }
    // Whether the latest window holds the tone.
    bool hearing(double hz) {
        const qsizetype n = samples();
        // The length is tested first, since a shorter recording would give a negative start. The
        // limit of 4000 is about a quarter of the generated amplitude.
        return n >= Window && amplitude(n - Window, hz) > 4000;
    }
    double peak(qsizetype from, qsizetype to) const {
        int peak = 0;
        for (qsizetype i = from; i < to; ++i)
            peak = std::max(peak, std::abs(int{at(i)}));
        return peak;
    }

private:
    QProcess parec_;
    QByteArray pcm_;
};

} // namespace

// Server, recorder and files are shared, and the tests run in the order declared here. The two
// that expect silence come first, before any tone has been played that could still be sounding.
class TestSound : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void missingFileIsNotHandedOverAndRecordsSilence();
    void unplayableFileStaysSilent();
    void toneThroughALinkIsRecorded();
    void newSoundStopsTheOldOne();
    void volumeReachesThePlayer();

private:
    // Records this many samples from now on; the loudest one goes to peak.
    void recordNext(qsizetype count, double& peak);

    PulseServer pulse_;
    Recorder recorder_;
    QTemporaryDir work_;
    QString oldCwd_;
};

void TestSound::initTestCase() {
    QVERIFY(pulse_.start());
    QTRY_VERIFY_WITH_TIMEOUT(pulse_.ready(), 20000);
    // Before anything in this process opens an audio connection.
    qputenv("PULSE_SERVER", pulse_.server().toUtf8());
    QVERIFY(recorder_.start(pulse_.server()));
    oldCwd_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work_.path()));
    QVERIFY(writeFile(u"tone440.wav"_s, wavTone(440, 4.0)));
    QVERIFY(writeFile(u"tone880.wav"_s, wavTone(880, 1.5)));
    QVERIFY(writeFile(u"bad.wav"_s, "RIFF this is no sound at all"_ba));
    // The links hold relative names and resolve because the files lie in the same directory.
    // "gone.wav" is never written, so the second link leads nowhere.
    QVERIFY(QFile::link(u"tone440.wav"_s, u"alert.wav"_s));
    QVERIFY(QFile::link(u"gone.wav"_s, u"dangling.wav"_s));
}

void TestSound::cleanupTestCase() {
    recorder_.stop();
    pulse_.stop();
    QDir::setCurrent(oldCwd_);
}

// Hands the result back through a parameter because the QTRY macros need a void function. On a
// timeout they leave only this function, with peak untouched, which is why callers check
// currentTestFailed() before using it.
void TestSound::recordNext(qsizetype count, double& peak) {
    const qsizetype from = recorder_.samples();
    // Bounded by the recording's own pace, about count / Rate seconds.
    QTRY_VERIFY_WITH_TIMEOUT(recorder_.samples() >= from + count, 20000);
    peak = recorder_.peak(from, from + count);
}

void TestSound::missingFileIsNotHandedOverAndRecordsSilence() {
    tw::SoundPlayer player;
    // Three names without a playable file behind them: one that does not exist, a link without a
    // target and a directory. After all three the source must still be unset.
    player.play(u"missing.wav"_s);
    player.play(u"dangling.wav"_s);
    player.play(u"."_s);
    QCOMPARE(player.snapshot().source, QUrl());
    double peak = 0;
    recordNext(Rate / 2, peak);
    QVERIFY(!QTest::currentTestFailed());
    // A small margin instead of exact zero, still far below the 16384 of a test tone.
    QVERIFY2(peak < 100, qPrintable(QString::number(peak)));
}

void TestSound::unplayableFileStaysSilent() {
    tw::SoundPlayer player;
    player.play(u"bad.wav"_s);
    // The file exists and is handed over, so the error shows up later; the recording starts once
    // it has been reported.
    QTRY_VERIFY_WITH_TIMEOUT(player.snapshot().failed, 10000);
    double peak = 0;
    recordNext(Rate / 2, peak);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY2(peak < 100, qPrintable(QString::number(peak)));
}

void TestSound::toneThroughALinkIsRecorded() {
    tw::SoundPlayer player;
    player.play(u"alert.wav"_s);
    // The player must have followed the link: the source is the target file, not alert.wav.
    QCOMPARE(player.snapshot().source, QUrl::fromLocalFile(work_.filePath(u"tone440.wav"_s)));
    QTRY_VERIFY_WITH_TIMEOUT(recorder_.hearing(440), 15000);
    QVERIFY(!recorder_.hearing(880));
}

void TestSound::newSoundStopsTheOldOne() {
    tw::SoundPlayer player;
    player.play(u"tone440.wav"_s); // four seconds long
    QTRY_VERIFY_WITH_TIMEOUT(recorder_.hearing(440), 15000);
    player.play(u"tone880.wav"_s);
    QTRY_VERIFY_WITH_TIMEOUT(recorder_.hearing(880), 15000);
    // Well inside the new tone the old one is gone.
    double peak = 0;
    // When 880 Hz is first heard, the window may still hold the end of the old tone. A further 100
    // ms gives one that lies wholly after the change, still within the 1.5 seconds of the new
    // tone.
    recordNext(Window, peak);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(recorder_.hearing(880));
    QVERIFY(!recorder_.hearing(440));
}

void TestSound::volumeReachesThePlayer() {
    tw::SoundPlayer player;
    player.play(u"tone440.wav"_s); // four seconds long
    QTRY_VERIFY_WITH_TIMEOUT(recorder_.hearing(440), 15000);
    double full = 0;
    // The loudness at the starting volume, the measure for the drop checked below.
    recordNext(Window, full);
    QVERIFY(!QTest::currentTestFailed());

    // Half way on the slider is a quarter of the gain or less: the ear's scale.
    player.setVolume(0.5);
    // On Qt's logarithmic scale 0.5 corresponds to a linear gain of about 0.15.
    const float gain =
        QAudio::convertVolume(0.5F, QAudio::LogarithmicVolumeScale, QAudio::LinearVolumeScale);
    QVERIFY(gain < 0.3F);
    QTRY_COMPARE(static_cast<float>(player.snapshot().volume), gain);
    // The sound already playing turns down, and a later one keeps the volume.
    QTRY_VERIFY_WITH_TIMEOUT(
        recorder_.peak(recorder_.samples() - Window, recorder_.samples()) < full * 0.5, 10000);
    // Played without setting the volume again, so a player that reset it for each new sound would
    // fail the next comparison.
    player.play(u"tone880.wav"_s);
    QTRY_COMPARE(static_cast<float>(player.snapshot().volume), gain);
}

// Without a GUI application object, so this test needs no display.
QTEST_GUILESS_MAIN(TestSound)
#include "tst_sound.moc"
