// SPDX-License-Identifier: GPL-3.0-or-later
// --replay at --speed 0 through the whole path: the trade reader, the whale
// detector, the gauge and the alerts of a real window.

#include "FormFixture.h"
#include "ReplayFeed.h"
#include "StreamSession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

// Maps the benchmark argument to a capture: 0 is the trade messages, any other value the other
// messages. The folder is fixed at compile time.
QString capture(std::int64_t which) {
    const QString dir = QStringLiteral(TW_TEST_DATA_DIR);
    return dir + (which == 0 ? QStringLiteral("/exchange/trade_messages.jsonl")
                             : QStringLiteral("/exchange/other_messages.jsonl"));
}

void BM_ReplayWholePath(benchmark::State& state) {
    const QString file = capture(state.range(0));
    if (!QFile::exists(file)) {
        state.SkipWithError("capture missing");
        return;
    }
    std::uint64_t messages = 0;
    double seconds = 0;
    for (auto _ : state) {
        tw::test::FormOptions options;
        options.iniText = "[default]\nautoconnect=0\nwinnotifications=1\nOnlyPumps=0\n";
        options.configure = [&](tw::AppConfig& config) {
            config.replayFile = file.toStdString();
            config.replaySpeed = 0.0;
        };
        // Each iteration builds a new window, since a replay is played through once. Building it
        // lies before the clock starts and destroying it after the clock is read.
        tw::test::FormFixture fx(options);
        // Playing starts at the first turn of the event loop.
        QElapsedTimer clock;
        clock.start();
        // Relies on replaying() being true before the first turn; otherwise the loop would end at
        // once. Each turn handles events for at most about 5 ms before the state is checked again.
        while (fx->replayFeed()->replaying())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        // The session is new in each iteration, so its counter starts afresh and the totals can
        // simply be added.
        messages += fx->streamSession()->counters().messages;
    }
    state.counters["messages"] =
        static_cast<double>(messages) / static_cast<double>(state.iterations());
    // Total messages over total replay time, so longer runs weigh more than they would in a mean
    // of rates.
    state.counters["messages_per_s"] = static_cast<double>(messages) / seconds;
}

} // namespace

BENCHMARK(BM_ReplayWholePath)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform when constructed. A platform set by
    // the user or an X display is left in use.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
