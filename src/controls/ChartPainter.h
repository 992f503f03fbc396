// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Draws a chart scene into any painter: the widget's, or an image in tests.
// Colours come from the palette handed in (the side colours are the
// program's own), so a dark palette gives a dark chart. Everything is drawn
// in logical coordinates, so it stays sharp at any device pixel ratio.
//
// A drawing has three layers: the plot (background, spans, grid, price
// line, markers), which the chart widget keeps between drawings and redraws
// only where it changed; the frame around it (axes' labels, title, border);
// and the overlay that follows the pointer.

#include "ChartScene.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <optional>
#include <vector>

class QPainter;
class QPalette;

namespace tw::chart {

struct ChartStyle {
    QColor background;
    QColor text;
    QColor grid;
    QColor line;
    QColor neutralSpan;
    QColor buyers;
    QColor sellers;
    QFont font;
    bool compact = false; // the strip's small chart: no axes, no title

    static ChartStyle fromPalette(const QPalette& palette, const QFont& font);
    bool operator==(const ChartStyle&) const = default;
};

// What follows the pointer: the cross-hair and the item under it.
struct ChartOverlay {
    std::optional<QPointF> pointer;
    Hit hover;
};

// The plot inside `rect`, leaving room for the axes' labels and the title.
QRectF plotArea(const QRectF& rect, const ChartStyle& style);

// The whole chart: the three layers below, one after the other.
void paintChart(QPainter& painter, const QRectF& rect, const Scene& scene, const ChartStyle& style,
                const ChartOverlay& overlay = {});

// The plot's layer, only within `area` (a part of the plot): filled with the
// background, then everything that reaches into it, clipped to it. Drawing
// a part gives the same pixels there as drawing the whole.
void paintPlot(QPainter& painter, const Scene& scene, const ChartStyle& style, const Hit& hover,
               const QRectF& area);
// Around the plot: background, border, the axes' labels and the title.
void paintFrame(QPainter& painter, const QRectF& rect, const Scene& scene, const ChartStyle& style);
// The cross-hair and the details of what is under the pointer.
void paintOverlay(QPainter& painter, const QRectF& rect, const Scene& scene,
                  const ChartStyle& style, const ChartOverlay& overlay);

// How far a marker's drawing reaches from its centre (outline included).
double markerReach(const Marker& marker);

// Where the spans' sentiment words go: a word that would overlap the one
// before it is left out.
struct WordPlacement {
    std::size_t span = 0;
    double x = 0;
    double width = 0;
};
std::vector<WordPlacement> placeWords(const Scene& scene, const ChartStyle& style);

// The cross-hair's texts for a point of the plot: price and time.
QString crosshairPrice(const Viewport& view, double y);
QString crosshairTime(const Viewport& view, double x);

} // namespace tw::chart
