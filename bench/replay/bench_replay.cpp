// SPDX-License-Identifier: GPL-3.0-or-later
// Replay at speed 0 feeds the trade path; the replay itself (reading lines,
// pacing, handing them over) must cost far less than reading a message.

#include "ReplaySource.h"
#include "StreamRecorder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using tw::replay::ReplaySource;
using tw::replay::StreamRecorder;

namespace {

// Plain captures, one message per line: trade messages, and the other
// messages of the stream (partials, subscriptions, ...).
QString capture(std::int64_t which) {
    const QString dir = QStringLiteral(TW_TEST_DATA_DIR);
    return dir + (which == 0 ? QStringLiteral("/exchange/trade_messages.jsonl")
                             : QStringLiteral("/exchange/other_messages.jsonl"));
}

void BM_ReplaySpeedZero(benchmark::State& state) {
    if (!QFile::exists(capture(state.range(0)))) {
        state.SkipWithError("capture missing");
        return;
    }
    qint64 messages = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        QEventLoop loop;
        ReplaySource source([&](const QByteArray& m) { bytes += m.size(); });
        QObject::connect(&source, &ReplaySource::finished, &loop, [&](qint64 n) {
            messages += n;
            loop.quit();
        });
        source.start(capture(state.range(0)), 0.0);
        loop.exec();
    }
    state.counters["messages_per_s"] =
        benchmark::Counter(static_cast<double>(messages), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(bytes);
}

void BM_RecordMessage(benchmark::State& state) {
    QTemporaryDir dir;
    StreamRecorder recorder({});
    recorder.start(dir.filePath(QStringLiteral("bench.rec")));
    const QByteArray message =
        R"({"table":"trade","action":"insert","data":[{"timestamp":"2021-04-17T16:40:51.893Z",)"
        R"("symbol":"XBTUSD","side":"Buy","size":100,"price":61234.5}]})";
    qint64 t = 0;
    for (auto _ : state)
        recorder.record(t++, message);
}

} // namespace

BENCHMARK(BM_ReplaySpeedZero)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordMessage);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
