// SPDX-License-Identifier: GPL-3.0-or-later
// The chart's costs: one trade into the series (on the trade path, goal:
// well under 100 ns), one scene of a full hour and one paint of it (at each
// display tick while the chart is shown, goal: together under 2 ms at DPR 2).
// The scene and paint run once without and once with liquidation markers
// (argument 1: a liquidation every 10 s). Then the kept plot: one display
// tick's step drawn into it against the whole plot drawn again, and the copy
// of it with the frame around it.

#include "ChartCanvas.h"
#include "ChartData.h"
#include "ChartPainter.h"
#include "SceneBuilder.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

using namespace tw;
using namespace tw::chart;

constexpr std::int64_t T0 = 1'700'000'000'000;
constexpr std::int64_t Hour = 3'600'000;

TakerOrder trade(double price) {
    TakerOrder o;
    o.venue = "bitmex";
    o.symbol = "XBTUSD";
    o.price = price;
    o.usd = 1000;
    return o;
}

// An hour at 1,000 trades a second, a whale every 20 s, a window a minute
// and, when asked, a liquidation every 10 s.
ChartData makeHour(bool liquidations) {
    ChartData d;
    TakerOrder o = trade(64'000);
    for (std::int64_t t = 0; t < Hour; ++t) {
        o.price = 64'000 + 200 * std::sin(double(t) / 300'000.0) + double(t % 7);
        d.addTrade(o, T0 + t);
        if (t % 20'000 == 0) {
            o.usd = 2e6;
            d.addWhale(o, T0 + t);
            o.usd = 1000;
        }
        if (t % 60'000 == 0) {
            d.windowOpened(T0 + t);
            d.windowClosed(T0 + t + 12'000, "Bullish", 2, 1);
        }
        if (liquidations && t % 10'000 == 5000)
            d.addLiquidation({"bitmex", "XBTUSD",
                              t % 20'000 < 10'000 ? LiquidatedSide::Long : LiquidatedSide::Short,
                              double(100'000 + t % 3'000'000), o.price, 0},
                             T0 + t);
    }
    return d;
}

const ChartData& fullHour(bool liquidations) {
    static const ChartData without = makeHour(false);
    static const ChartData with = makeHour(true);
    return liquidations ? with : without;
}

void BM_AddTrade(benchmark::State& state) {
    ChartData data;
    TakerOrder o = trade(64'000);
    std::int64_t t = T0;
    for (auto _ : state) {
        o.price = 64'000 + double(t % 11);
        data.addTrade(o, t++);
    }
}

SceneRequest hourRequest() {
    SceneRequest request;
    request.plot = QRectF(4, 18, 840, 300);
    request.endMs = T0 + Hour;
    request.rangeMs = Hour;
    request.devicePixelRatio = 2;
    return request;
}

void BM_BuildSceneHour(benchmark::State& state) {
    const ChartData& data = fullHour(state.range(0) != 0);
    const SceneRequest request = hourRequest();
    for (auto _ : state)
        benchmark::DoNotOptimize(buildScene(data, request));
}

void BM_PaintSceneHour(benchmark::State& state) {
    const Scene scene = buildScene(fullHour(state.range(0) != 0), hourRequest());
    QImage image(QSize(920, 340) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    const ChartStyle style = ChartStyle::fromPalette(QPalette(), font);
    for (auto _ : state) {
        QPainter painter(&image);
        paintChart(painter, QRectF(0, 0, 920, 340), scene, style);
    }
}

ChartStyle benchStyle() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    return ChartStyle::fromPalette(QPalette(), font);
}

// The app's scenes of five minutes at DPR 2, one per display tick (250 ms).
std::vector<Scene> ticks(int count) {
    std::vector<Scene> scenes;
    SceneRequest request = hourRequest();
    request.rangeMs = 5 * 60'000;
    request.steady = true;
    for (int i = 0; i < count; ++i) {
        request.endMs = T0 + Hour / 2 + i * 250;
        scenes.push_back(buildScene(fullHour(true), request));
    }
    return scenes;
}

void BM_CanvasStep(benchmark::State& state) {
    static const std::vector<Scene> scenes = ticks(400);
    const ChartStyle style = benchStyle();
    ChartCanvas canvas;
    std::uint64_t generation = 0;
    std::size_t i = 0;
    canvas.update(scenes[0], ++generation, style, 2, {});
    std::int64_t whole = 0;
    std::int64_t columns = 0;
    for (auto _ : state) {
        if (++i == scenes.size()) {
            state.PauseTiming();
            i = 0;
            canvas.update(scenes[0], ++generation, style, 2, {});
            state.ResumeTiming();
            continue;
        }
        whole += canvas.update(scenes[i], ++generation, style, 2, {}) == ChartCanvas::Drawn::Whole;
        columns += canvas.redrawnColumns();
    }
    // The share of steps that drew the whole, and the device columns drawn a step.
    state.counters["whole"] = benchmark::Counter(double(whole), benchmark::Counter::kAvgIterations);
    state.counters["columns"] =
        benchmark::Counter(double(columns), benchmark::Counter::kAvgIterations);
}

void BM_CanvasWhole(benchmark::State& state) {
    static const std::vector<Scene> scenes = ticks(1);
    ChartStyle style = benchStyle();
    ChartStyle other = style;
    other.background = other.background.darker(110);
    ChartCanvas canvas;
    std::uint64_t generation = 0;
    for (auto _ : state) {
        ++generation;
        canvas.update(scenes[0], generation, generation % 2 ? style : other, 2, {});
    }
}

// What each paint of the widget does besides: the kept plot copied, the frame drawn.
void BM_CanvasCopyAndFrame(benchmark::State& state) {
    static const std::vector<Scene> scenes = ticks(1);
    const ChartStyle style = benchStyle();
    ChartCanvas canvas;
    canvas.update(scenes[0], 1, style, 2, {});
    QImage image(QSize(920, 340) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        QPainter painter(&image);
        canvas.drawOnto(painter);
        paintFrame(painter, QRectF(0, 0, 920, 340), scenes[0], style);
    }
}

} // namespace

BENCHMARK(BM_AddTrade);
BENCHMARK(BM_BuildSceneHour)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintSceneHour)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CanvasStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CanvasWhole)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CanvasCopyAndFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
