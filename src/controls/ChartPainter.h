#pragma once

// Draws a chart scene into any painter: the widget's, or an image in tests.
// Colours come from the palette handed in (the side colours are the
// program's own), so a dark palette gives a dark chart. Everything is drawn
// in logical coordinates with antialiasing, so it stays sharp at any device
// pixel ratio.

#include "ChartScene.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <optional>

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
};

// What follows the pointer: the cross-hair and the item under it.
struct ChartOverlay {
    std::optional<QPointF> pointer;
    Hit hover;
};

// The plot inside `rect`, leaving room for the axes' labels and the title.
QRectF plotArea(const QRectF& rect, const ChartStyle& style);

void paintChart(QPainter& painter, const QRectF& rect, const Scene& scene, const ChartStyle& style,
                const ChartOverlay& overlay = {});

// The cross-hair's texts for a point of the plot: price and time.
QString crosshairPrice(const Viewport& view, double y);
QString crosshairTime(const Viewport& view, double x);

} // namespace tw::chart
