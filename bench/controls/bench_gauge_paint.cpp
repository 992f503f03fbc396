// SPDX-License-Identifier: GPL-3.0-or-later
// One paint of the status-bar gauge: 128 band fills, the frame and both
// captions, composed off screen. Goal: at most 100 us.

#include "FitText.h"
#include "VCDProgress.h"

#include <QApplication>
#include <QFontMetrics>
#include <benchmark/benchmark.h>

namespace {

QFont statusFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

void BM_ComposeStatusBarGauge(benchmark::State& state) {
    TVCDProgress gauge;
    gauge.resize(1000, 13);
    gauge.setProgressMax(1000);
    gauge.setColorBackground(tw::clBuyers);
    gauge.setColorProgress(tw::clSellers);
    gauge.setCaptionLeft(QStringLiteral(" selling pressure"));
    gauge.setFontLeft(statusFont());
    gauge.setFontRight(statusFont());
    std::int64_t position = 0;
    for (auto _ : state) {
        // The trade path moves the counter by one at every message.
        gauge.setProgressPosition(position++ % 1000);
        gauge.ComposeBitmap();
        benchmark::DoNotOptimize(gauge.composedImage().constBits());
    }
}

// A caption cut down to fit a narrow gauge: one measurement per removed character.
void BM_FitTextNarrow(benchmark::State& state) {
    const QFontMetrics metrics(statusFont());
    const QString caption = QStringLiteral("Progress Indicator of the selling pressure");
    for (auto _ : state) {
        const QString fitted = tw::gauge::FitText(caption, 60, [&metrics](const QString& text) {
            return metrics.horizontalAdvance(text);
        });
        benchmark::DoNotOptimize(fitted.constData());
    }
}

} // namespace

BENCHMARK(BM_ComposeStatusBarGauge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FitTextNarrow)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
