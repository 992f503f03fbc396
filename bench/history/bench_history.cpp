// SPDX-License-Identifier: GPL-3.0-or-later
// A history row is written on the trade path, so one committed insert must
// stay cheap, and the chart's rows (a whale order, a price second, a
// liquidation) cheaper still; opening a large store with its first page must
// cost about what an empty one costs, in time and in memory. Rows per second
// are the store's alone, with nothing else of the trade path.

#include "ChartHistory.h"
#include "HistoryBench.h"
#include "HistoryStore.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>

using tw::history::ChartHistory;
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
    state.SetItemsProcessed(state.iterations());
}

bool openFresh(HistoryStore& store, const QString& name, benchmark::State& state) {
    const QString path = workDir().filePath(name);
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
    if (auto error = store.open(path)) {
        state.SkipWithError(qPrintable(error->reason));
        return false;
    }
    return true;
}

// One whale order of the cascade mix: a bubble on the chart.
void BM_AddWhale(benchmark::State& state) {
    HistoryStore store;
    if (!openFresh(store, QStringLiteral("whales.sqlite"), state))
        return;
    ChartHistory chart(store);
    const QString market = QStringLiteral("bitmex:XBTUSD");
    std::int64_t t = 1'765'800'000'000;
    for (auto _ : state)
        benchmark::DoNotOptimize(chart.addWhale({t++, market, (t & 1) != 0, 250'000, 97'000.5, 3}));
    state.SetItemsProcessed(state.iterations());
}

// The price of one second of the chart's market.
void BM_AddSecond(benchmark::State& state) {
    HistoryStore store;
    if (!openFresh(store, QStringLiteral("seconds.sqlite"), state))
        return;
    ChartHistory chart(store);
    const QString market = QStringLiteral("bitmex:XBTUSD");
    std::int64_t second = 1'765'800'000;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            chart.addSecond(market, {second++, 96'990.0, 97'010.0, 97'000.0, 97'005.5}));
    state.SetItemsProcessed(state.iterations());
}

// One liquidation marker.
void BM_AddLiquidation(benchmark::State& state) {
    HistoryStore store;
    if (!openFresh(store, QStringLiteral("liquidations.sqlite"), state))
        return;
    ChartHistory chart(store);
    const QString market = QStringLiteral("bitmex:XBTUSD");
    std::int64_t t = 1'765'800'000'000;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            chart.addLiquidation({t++, market, (t & 1) != 0, 12'500, 97'000.5}));
    state.SetItemsProcessed(state.iterations());
}

// A cascade's rows: range(0) whale orders and a price second to each
// committed event row.
void BM_CascadeMix(benchmark::State& state) {
    HistoryStore store;
    if (!openFresh(store, QStringLiteral("mix.sqlite"), state))
        return;
    ChartHistory chart(store);
    const QString market = QStringLiteral("bitmex:XBTUSD");
    const QString caption = QStringLiteral("15/12/2025 12:00:00");
    const auto whalesPerRow = state.range(0);
    std::int64_t t = 1'765'800'000'000;
    std::int64_t rows = 0;
    for (auto _ : state) {
        for (std::int64_t i = 0; i < whalesPerRow; ++i)
            chart.addWhale({t++, market, (i & 1) != 0, 250'000, 97'000.5, 3});
        chart.addSecond(market, {t / 1000, 96'990.0, 97'010.0, 97'000.0, 97'005.5});
        benchmark::DoNotOptimize(
            store.append(t, caption, tw::bench::summaryCells(), RowKind::Summary));
        rows += whalesPerRow + 2;
    }
    state.SetItemsProcessed(rows);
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
BENCHMARK(BM_AddWhale)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddSecond)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddLiquidation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CascadeMix)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenAndFirstPage)->Arg(0)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
