#include "LiquidationMarker.h"

#include <QHash>
#include <QImage>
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

// Drawn once per look and size into a small image, then copied, as the
// bubbles are: antialiased polygons would each go through the raster
// engine's thread pool.
const QImage& triangleImage(const Marker& m, const QPen& outline, double ratio) {
    static QHash<QString, QImage> cache;
    constexpr qsizetype MaxCached = 256;
    const double quantised = std::round(m.radius * 4) / 4;
    const QString key = QStringLiteral("%1/%2/%3/%4/%5/%6")
                            .arg(int(m.kind))
                            .arg(quantised)
                            .arg(outline.color().rgba())
                            .arg(int(outline.style()))
                            .arg(outline.widthF())
                            .arg(ratio);
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    if (cache.size() >= MaxCached)
        cache.clear();
    const auto corners = liquidationTriangle({m.kind, 0, 0, quantised, 0, {}});
    double reach = 0;
    for (const QPointF& c : corners)
        reach = std::max({reach, std::abs(c.x()), std::abs(c.y())});
    // Whole device pixels, so the centre copied to is the centre drawn at.
    const int pixels = int(std::ceil((2 * (reach + outline.widthF()) + 2) * ratio));
    const double side = pixels / ratio;
    QImage image(QSize(pixels, pixels), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(side / 2, side / 2);
    p.setPen(outline);
    QColor fill = liquidationFill(m.kind);
    fill.setAlpha(FillAlpha);
    p.setBrush(fill);
    p.drawPolygon(corners.data(), static_cast<int>(corners.size()));
    p.end();
    return *cache.insert(key, image);
}

} // namespace

void drawLiquidationMarker(QPainter& p, const Marker& m, const QPen& outline) {
    const double ratio = p.device() ? std::max(p.device()->devicePixelRatioF(), 1.0) : 1.0;
    const QImage& image = triangleImage(m, outline, ratio);
    const QSizeF size = QSizeF(image.size()) / ratio;
    p.drawImage(QPointF(m.x - size.width() / 2, m.y - size.height() / 2), image);
}

} // namespace tw::chart
