// SPDX-License-Identifier: GPL-3.0-or-later
// One whale message through the trade path, with the real desktop platform
// and the level sound files present: the step must hand the sound and the
// notification over and return, never wait for them. Reports the mean and
// the slowest message.

#include "DesktopPlatform.h"
#include "FormControl.h"
#include "StreamSession.h"
#include "unit1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// A one-second 440 Hz mono tone, long enough to be still playing at the next message.
QByteArray wavTone() {
    // One second of 16-bit samples: 44100 samples of two bytes give 88200 bytes of PCM.
    constexpr quint32 rate = 44100;
    QByteArray pcm;
    for (quint32 i = 0; i < rate; ++i) {
        const auto v = static_cast<qint16>(8000 * std::sin(2 * std::numbers::pi * 440 * i / rate));
        // WAV samples are little-endian, so the low byte goes first whatever the byte order of the
        // host.
        pcm.append(static_cast<char>(v & 0xFF)).append(static_cast<char>((v >> 8) & 0xFF));
    }
    // The explicit length of 44 is needed because the literal holds zero bytes: without it the
    // array would end right after "RIFF". The two size fields, at offsets 4 and 40, stay zero here
    // and are filled in below.
    QByteArray header("RIFF\0\0\0\0WAVEfmt "
                      "\x10\0\0\0\x01\0\x01\0\x44\xAC\0\0\x88\x58\x01\0\x02\0\x10\0data\0\0\0\0",
                      44);
    const auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // The RIFF size leaves out the first 8 bytes of the file, so it is the remaining 36 header
    // bytes plus the samples: 36 + 88200 = 88236.
    put32(4, 36 + static_cast<quint32>(pcm.size()));
    put32(40, static_cast<quint32>(pcm.size()));
    return header + pcm;
}

// Wraps a payload as one unmasked, final WebSocket text frame, the form in which a server sends
// it. The length field has at most 16 bits here, so a payload must stay below 65536 bytes.
std::string frame(const std::string& payload) {
    std::string out{char(0x81)};
    if (payload.size() < 126) {
        out.push_back(char(payload.size()));
    } else {
        // 126 announces a 16-bit length, high byte first. WhaleMessage has a payload of 295 bytes,
        // so the bytes 0x01 and 0x27 follow.
        out.push_back(char(126));
        out.push_back(char(payload.size() >> 8));
        out.push_back(char(payload.size() & 0xFF));
    }
    return out + payload;
}

const std::string WhaleMessage = frame(
    R"({"table":"trade","action":"insert","data":[{"timestamp":"2026-12-15T14:03:12.345Z",)"
    R"("symbol":"XBTUSD","side":"Buy","size":150000,"price":43210.5,"tickDirection":"PlusTick",)"
    R"("trdMatchID":"00000000-0000-0000-0000-000000000001","grossValue":347140000,)"
    R"("homeNotional":3.4714,"foreignNotional":150000}]})");

// A real main window on the real platform, with its sound files and settings in a temporary
// folder. The benchmarks share one instance through monitor().
class Monitor {
public:
    Monitor() : platform_(tw::createDesktopPlatform()) {
        // The benchmarks pass bare names such as "Level4Bull.wav"; a relative name now resolves
        // against the folder that receives the files below.
        QDir::setCurrent(dir_.path());
        const QByteArray tone = wavTone();
        for (int level = 1; level <= 5; ++level)
            for (const char* side : {"Bull", "Bear"}) {
                QFile f(dir_.filePath(
                    QStringLiteral("Level%1%2.wav").arg(level).arg(QString::fromLatin1(side))));
                f.open(QIODevice::WriteOnly);
                f.write(tone);
            }
        // No connection attempt: it would take the stream back to the handshake.
        QFile ini(dir_.filePath(QStringLiteral("whales.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write("[default]\nautoconnect=0\n");
        // Closed by hand because the object is still in scope when the form is built, and buffered
        // text might not be on disk by then. The tone files are closed by their destructors in
        // each pass of the loop.
        ini.close();
        tw::AppConfig config;
        config.settingsPath = dir_.filePath(QStringLiteral("whales.ini")).toStdString();
        config.stream.host = QStringLiteral("127.0.0.1");
        form_ = std::make_unique<TfrmMain>(*platform_, nullptr, config);
        // Sounds and level notifications both on.
        tw::test::control<tw::TCheckBox>(*form_, "chkNoAudioAlert")->setChecked(false);
        for (tw::TCheckBox* box : {tw::test::control<tw::TCheckBox>(*form_, "ChkLevel1"),
                                   tw::test::control<tw::TCheckBox>(*form_, "ChkLevel2"),
                                   tw::test::control<tw::TCheckBox>(*form_, "ChkLevel3"),
                                   tw::test::control<tw::TCheckBox>(*form_, "ChkLevel4"),
                                   tw::test::control<tw::TCheckBox>(*form_, "ChkLevel5")})
            box->setChecked(true);
        tw::test::control<tw::TCheckBox>(*form_, "chkNotifications")->setChecked(true);
        tw::test::control<tw::TCheckBox>(*form_, "chkOnlyPumpDump")->setChecked(false);
        // No connection is made, so the receiving state is set by hand; the frames given to
        // processIncoming are then taken without a handshake.
        form_->CanReceiveJson = true;
        session().setReading(true);
        session().setFraming(true);
        // Events queued while the window was built and its boxes were set run now, not inside the
        // first measurement.
        QCoreApplication::processEvents();
    }
    tw::StreamSession& session() { return *form_->streamSession(); }
    TfrmMain& form() { return *form_; }

    // Calls the timer's handler nine times in a row, so a window can end without waiting for real
    // time to pass.
    void closeWindow() {
        for (int tick = 0; tick < 9; ++tick)
            form_->PurchaseCounterTimer(form_->PurchaseCounter);
    }

private:
    // Members are destroyed in reverse order: the form goes first, then the platform it was given
    // by reference, and last the folder with the files. Keep this order.
    QTemporaryDir dir_;
    std::unique_ptr<tw::Platform> platform_;
    std::unique_ptr<TfrmMain> form_;
};

// Made on first use, since its widgets need the QApplication that main creates.
std::unique_ptr<Monitor> theMonitor;

// The slowest call and the 99th percentile: a call must never wait.
class Durations {
public:
    void add(double ms) { ms_.push_back(ms); }
    void report(benchmark::State& state) {
        // Without samples there is no last element to read, so no counters are set.
        if (ms_.empty())
            return;
        std::sort(ms_.begin(), ms_.end());
        // The index is always below the size: 2000 samples give index 1980, 500 samples give 495.
        // It relies on the sort above.
        state.counters["p99_ms"] = ms_[ms_.size() * 99 / 100];
        state.counters["slowest_ms"] = ms_.back();
    }

private:
    std::vector<double> ms_;
};

Monitor& monitor() {
    if (!theMonitor)
        theMonitor = std::make_unique<Monitor>();
    return *theMonitor;
}

// Whale messages in a row; every tenth closes the window so the levels, sounds
// and notifications keep coming. The event loop runs between messages (not timed),
// as it does between socket reads.
void BM_WhaleMessageTradePath(benchmark::State& state) {
    Monitor& m = monitor();
    m.session().processIncoming(WhaleMessage); // warm up: first sound, first notification
    QCoreApplication::processEvents();
    // Read after the warm-up message, so that one is not part of the check at the end.
    const std::uint64_t before = m.session().counters().tradeMessages;
    Durations durations;
    std::int64_t messages = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        m.session().processIncoming(WhaleMessage);
        // Each call is also timed on its own clock, because the library's mean would hide a single
        // slow call. Nanoseconds become milliseconds.
        durations.add(clock.nsecsElapsed() / 1e6);
        ++messages;
        state.PauseTiming();
        QCoreApplication::processEvents();
        // Counted from one, so the window closes after messages 10, 20 and so on: 200 times in
        // 2000 iterations.
        if (messages % 10 == 0)
            m.closeWindow();
        state.ResumeTiming();
    }
    // A message that was dropped early would look like a very fast one. The run therefore counts
    // only if the session's trade counter rose by exactly the number of messages sent.
    if (m.session().counters().tradeMessages != before + static_cast<std::uint64_t>(messages))
        state.SkipWithError(
            ("messages were not read: " + std::to_string(m.session().counters().messages) +
             " messages, " + std::to_string(m.session().counters().unreadable) + " unreadable")
                .c_str());
    state.SetItemsProcessed(messages);
    durations.report(state);
}
// The fixed count gives the percentile a known number of samples and keeps the library from
// repeating the function to find a count of its own.
BENCHMARK(BM_WhaleMessageTradePath)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// playLevelAlert alone, sound file present, sound and notification allowed.
void BM_PlayLevelAlert(benchmark::State& state) {
    Monitor& m = monitor();
    Durations durations;
    QElapsedTimer clock;
    const QString file = QStringLiteral("Level4Bull.wav");
    const QString text = QStringLiteral("14:03:12 - Buy 4000000 ");
    for (auto _ : state) {
        clock.start();
        m.form().playLevelAlert(file, 4, true, text, true);
        durations.add(clock.nsecsElapsed() / 1e6);
        state.PauseTiming();
        // Work that the call left to the event loop runs here, outside both clocks, and does not
        // pile up over the iterations.
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    durations.report(state);
}
BENCHMARK(BM_PlayLevelAlert)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The two hand-overs on their own.
void BM_PlatformPlaySound(benchmark::State& state) {
    Monitor& m = monitor();
    Durations durations;
    QElapsedTimer clock;
    const QString file = QStringLiteral("Level4Bull.wav");
    for (auto _ : state) {
        clock.start();
        // Goes straight to the platform with the same file as BM_PlayLevelAlert, so the two
        // results can be compared to see what the form adds.
        m.form().platform().playSound(file);
        durations.add(clock.nsecsElapsed() / 1e6);
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    durations.report(state);
}
BENCHMARK(BM_PlatformPlaySound)->Unit(benchmark::kMicrosecond)->Iterations(500);

void BM_PlatformShowNotification(benchmark::State& state) {
    Monitor& m = monitor();
    Durations durations;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        m.form().platform().showNotification(QStringLiteral("TIDEWATCH !"),
                                             QStringLiteral("14:03:12 - Buy 4000000 "), 10);
        durations.add(clock.nsecsElapsed() / 1e6);
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    durations.report(state);
}
// Fewer iterations than the message benchmarks: the percentile is the sample at index 495 of 500.
BENCHMARK(BM_PlatformShowNotification)->Unit(benchmark::kMicrosecond)->Iterations(500);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // QApplication has already taken its own options out of argc and argv, so the benchmark
    // library parses what is left.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The window must go while the QApplication still exists. Left to static destruction, it would
    // outlive app, which ends when main returns.
    theMonitor.reset();
    return 0;
}
