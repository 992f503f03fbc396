// SPDX-License-Identifier: GPL-3.0-or-later
#include "LiquidationMarker.h"

#include "MarkerImage.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace tw::chart {

QColor liquidationFill(MarkerKind kind) {
    return kind == MarkerKind::LongLiquidated ? LongsLiquidatedFill : ShortsLiquidatedFill;
}

namespace {

constexpr int FillAlpha = 200; // the line behind shows through a little

// Drawn once per look and size, then copied, as the bubbles are (MarkerImage.h).
const QImage& triangleImage(const Marker& m, const QPen& outline, double ratio) {
    const double quantised = std::round(m.radius * 4) / 4;
    const auto corners = liquidationTriangle({m.kind, 0, 0, quantised, 0, {}});
    double reach = 0;
    for (const QPointF& c : corners)
        reach = std::max({reach, std::abs(c.x()), std::abs(c.y())});
    // Whole device pixels, so the centre copied to is the centre drawn at.
    const double side = std::ceil((2 * (reach + outline.widthF()) + 2) * ratio) / ratio;
    QColor fill = liquidationFill(m.kind);
    fill.setAlpha(FillAlpha);
    return markerImage(markerLook(1 + int(m.kind), quantised, fill, outline, ratio), side, ratio,
                       [&](QPainter& p) {
                           p.translate(side / 2, side / 2);
                           p.setPen(outline);
                           p.setBrush(fill);
                           p.drawPolygon(corners.data(), static_cast<int>(corners.size()));
                       });
}

} // namespace

void drawLiquidationMarker(QPainter& p, const Marker& m, const QPen& outline) {
    const double ratio = p.device() ? std::max(p.device()->devicePixelRatioF(), 1.0) : 1.0;
    const QImage& image = triangleImage(m, outline, ratio);
    const QSizeF size = QSizeF(image.size()) / ratio;
    p.drawImage(QPointF(m.x - size.width() / 2, m.y - size.height() / 2), image);
}

} // namespace tw::chart
