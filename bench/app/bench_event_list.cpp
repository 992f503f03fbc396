// SPDX-License-Identifier: GPL-3.0-or-later
// Inserting rows at the top of the event list must stay linear: the list has
// no length limit and may run for weeks.

#include "EventListModel.h"
#include "EventListView.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

void insertRows(benchmark::State& state, bool withView) {
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        tw::EventListModel model;
        std::unique_ptr<tw::EventListView> view;
        if (withView) {
            view = std::make_unique<tw::EventListView>();
            view->setEventModel(&model);
        }
        for (int i = 0; i < rows; ++i)
            model.insertTop(QStringLiteral("15/12/2026 12:00:00"),
                            {QStringLiteral("00:00:21"), QStringLiteral("1,250,000.00"),
                             QStringLiteral("400,000.00"), QStringLiteral("Bullish")});
        benchmark::DoNotOptimize(model.count());
    }
    // Seconds per inserted row (printed with an SI prefix, e.g. 150n).
    state.counters["time_per_row"] = benchmark::Counter(
        static_cast<double>(rows),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_InsertTop(benchmark::State& state) {
    insertRows(state, false);
}
void BM_InsertTopWithView(benchmark::State& state) {
    insertRows(state, true);
}

} // namespace

BENCHMARK(BM_InsertTop)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertTopWithView)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
