// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChartData.h"
#include "ChartScene.h"

#include <QRectF>
#include <cstdint>
#include <optional>

namespace tw::chart {

// USD per square pixel of a bubble: a 1 M USD order covers about 314 px²
// (radius 10 px), a 100 k one about 31 px². The area follows the notional
// between the two radii below.
inline constexpr double UsdPerSquarePixel = 1.0e6 / (3.14159265358979 * 100.0);
inline constexpr double MinBubbleRadius = 2.0;
inline constexpr double MaxBubbleRadius = 28.0;
double bubbleRadius(double usd);

// The x range a window covers in the plot, clipped to it; nothing when the
// window lies outside the range shown. An open window reaches to endMs. A
// window narrower than MinSpanWidth pixels is widened about its middle.
struct SpanPlacement {
    double left = 0;
    double right = 0;
};
inline constexpr double MinSpanWidth = 2.0;
std::optional<SpanPlacement> placeSpan(const Viewport& view, std::int64_t openMs,
                                       std::int64_t closeMs);

// Whales of the market drawn are shown, and those of other markets whose
// price lies within SameAssetBand of its last price (the same asset on
// another venue); another instrument's price would make no sense on this axis.
// Liquidations follow the same rule.
inline constexpr double SameAssetBand = 0.2;
bool whaleShown(const ChartData& data, const WhaleMark& whale);
bool liquidationShown(const ChartData& data, const LiquidationMark& liquidation);

struct SceneRequest {
    QRectF plot;
    std::int64_t endMs = 0;   // now, at the right edge
    std::int64_t rangeMs = 0; // 5, 15 or 60 minutes
    double devicePixelRatio = 1.0;
    std::int64_t utcOffsetMs = 0;                  // for round times on the local clock
    std::optional<std::int64_t> highlightedWindow; // open time of the window to highlight
    // Steady steps, so that a kept image of the plot can be scrolled: the
    // plot on whole device pixels, one column per device pixel, the right
    // edge on whole columns of time and the price axis ending on whole
    // price steps (it changes only when the price crosses one).
    bool steady = false;
};

// The whole mapping from data to pixels for one drawing. A highlighted
// window that ended before the range shown gets a notice saying so.
Scene buildScene(const ChartData& data, const SceneRequest& request);

// How far the local clock is ahead of UTC at a time.
std::int64_t localUtcOffsetMs(std::int64_t atMs);

// Ranges the pane offers, in minutes.
inline constexpr int RangeChoices[] = {5, 15, 60};

// The range that shows a window opened at openMs: the one shown when it
// does, else the smallest wider choice that does; nothing when even the
// widest cannot.
std::optional<int> rangeShowing(std::int64_t openMs, std::int64_t nowMs, int shownMinutes);

} // namespace tw::chart
