// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up to the first painted window must not grow with the stored history:
// the list reads the store a page at a time. Run each size in its own process
// (--benchmark_filter=.../0 and .../1000000) for a fair RSS figure.

#include "EventListModel.h"
#include "EventListView.h"
#include "FormFixture.h"
#include "HistoryBench.h"
#include "HistoryStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

using tw::history::HistoryStore;

using tw::bench::rssMiB;
using tw::bench::storeWithRows;

namespace {

// Notes the first paint of the event list.
class FirstPaint final : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void BM_StartupToFirstPaint(benchmark::State& state) {
    const QString path = storeWithRows(state.range(0));
    if (path.isEmpty()) {
        state.SkipWithError("cannot make the store");
        return;
    }
    const double rssBefore = rssMiB();
    double rssPainted = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        tw::test::FormOptions options;
        options.iniText = "[default]\nautoconnect=0\n";
        options.configure = [&](tw::AppConfig& config) { config.historyPath = path; };
        tw::test::FormFixture fx(options);
        FirstPaint paint;
        fx.control<tw::EventListView>("LstMarketSentiment")->viewport()->installEventFilter(&paint);
        fx->show();
        while (!paint.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        rssPainted = std::max(rssPainted, rssMiB());
        benchmark::DoNotOptimize(fx->eventList().count());
    }
    state.counters["rss_growth_MiB"] = rssPainted - rssBefore;
    state.counters["rss_MiB"] = rssPainted;
}

} // namespace

BENCHMARK(BM_StartupToFirstPaint)
    ->Arg(0)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
