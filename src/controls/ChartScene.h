// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the price chart draws, already reduced to pixels: the chart data's
// mapping fills it for one plot rectangle, the painter draws it. Nothing in
// here grows with the trade rate; the price line has one entry per column.

#include "TColor.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace tw::chart {

// One pixel column of the price line: the low-high range of every price in
// it, and where the line enters and leaves (y grows downwards).
struct LineColumn {
    double x = 0;
    double yLow = 0; // the lowest price: the larger y
    double yHigh = 0;
    double yOpen = 0;
    double yClose = 0;
    bool joined = false; // drawn connected to the column before it
};

enum class MarkerKind : std::uint8_t {
    WhaleBuy,
    WhaleSell,
    // A triangle pointing the way the forced order went: a long's closing
    // sell points down, a short's closing buy points up.
    LongLiquidated,
    ShortLiquidated,
};

inline bool isLiquidation(MarkerKind kind) {
    return kind == MarkerKind::LongLiquidated || kind == MarkerKind::ShortLiquidated;
}

struct Marker {
    MarkerKind kind = MarkerKind::WhaleBuy;
    double x = 0;
    double y = 0;
    double radius = 0; // a triangle covers the area of a bubble of this radius
    int market = 0;    // 0 for the first market shown; others get an outline of their own
    QString details;   // market, side, USD, price, fills, time
};

// A liquidation's triangle: equilateral, its centre at the marker's point,
// apex first.
std::array<QPointF, 3> liquidationTriangle(const Marker& marker);
// Whether a point is on the marker: inside its circle or triangle, or within
// a few pixels of its point for the smallest.
bool markerContains(const Marker& marker, double x, double y);

struct Span {
    double left = 0;
    double right = 0;
    QString word; // the sentiment word, empty while the window is open
    QString details;
    TColor colour = 0; // by the word's side; neutral colours come from the palette
    bool neutral = true;
    bool highlighted = false;
    std::int64_t id = 0; // the window's open time in ms, which names it
};

struct Tick {
    double position = 0; // y for a price, x for a time
    QString label;
};

// The visible range and its mapping, so a point can be turned back into a
// price and a time (the cross-hair).
struct Viewport {
    QRectF plot;
    std::int64_t startMs = 0;
    std::int64_t endMs = 1;
    double low = 0;
    double high = 1;
    std::int64_t utcOffsetMs = 0; // the local clock's lead over UTC, for time texts

    double xOf(std::int64_t ms) const;
    double yOf(double price) const;
    std::int64_t msAt(double x) const;
    double priceAt(double y) const;
};

struct Scene {
    Viewport view;
    std::vector<LineColumn> line;
    std::vector<Marker> markers;
    std::vector<Span> spans;
    std::vector<Tick> priceTicks;
    std::vector<Tick> timeTicks;
    QString title;     // the market and the range shown, "XBTUSD 15 min"
    QString empty;     // shown instead of a line when there is no price yet
    QString market;    // the market drawn, "XBTUSD (bitmex)"
    QString lastPrice; // its latest price as text; empty before the first
    // Why the highlighted window is not to be seen: older than the range.
    QString notice;
};

// What assistive technology is told of a scene: the market and range, the
// latest price, the price range, the counts and any notice.
QString describeScene(const Scene& scene);

// Which scene item a point falls on: markers first (they sit on top), then spans.
struct Hit {
    enum class Kind : std::uint8_t { None, Marker, Span } kind = Kind::None;
    std::size_t index = 0;
};
Hit hitTest(const Scene& scene, double x, double y);

} // namespace tw::chart
