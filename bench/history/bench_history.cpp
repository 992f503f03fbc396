// A history row is written on the trade path, so one committed insert must
// stay cheap; and opening a large store with its first page must cost about
// what an empty one costs, in time and in memory.

#include "HistoryBench.h"
#include "HistoryStore.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>

using tw::history::HistoryStore;
using tw::history::RowKind;

using tw::bench::rssMiB;
using tw::bench::storeWithRows;
using tw::bench::workDir;

namespace {

void BM_InsertRow(benchmark::State& state) {
    HistoryStore store;
    if (auto error = store.open(workDir().filePath(QStringLiteral("insert.sqlite")))) {
        state.SkipWithError(qPrintable(error->reason));
        return;
    }
    const QString caption = QStringLiteral("15/12/2025 12:00:00");
    qint64 t = 1'765'800'000'000;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            store.append(t++, caption, tw::bench::summaryCells(), RowKind::Summary));
}

void BM_OpenAndFirstPage(benchmark::State& state) {
    const QString path = storeWithRows(state.range(0));
    if (path.isEmpty()) {
        state.SkipWithError("cannot make the store");
        return;
    }
    const double rssBefore = rssMiB();
    double rssOpen = 0;
    for (auto _ : state) {
        HistoryStore store;
        if (store.open(path)) {
            state.SkipWithError("cannot open the store");
            return;
        }
        // The list's first page, as the window fetches it.
        benchmark::DoNotOptimize(store.newestBefore(HistoryStore::Newest, 200).size());
        rssOpen = std::max(rssOpen, rssMiB());
    }
    state.counters["rss_growth_MiB"] = rssOpen - rssBefore;
    state.counters["file_MiB"] = double(QFile(path).size()) / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(BM_InsertRow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenAndFirstPage)->Arg(0)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
