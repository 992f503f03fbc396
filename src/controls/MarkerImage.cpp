// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkerImage.h"

#include <QHash>
#include <QPainter>
#include <cmath>

namespace tw::chart {

// This text is the cache key: whatever changes the drawn pixels has to be part of it, or two
// different looks would share one image.
QString markerLook(int shape, double size, const QColor& fill, const QPen& outline, double ratio) {
    return QStringLiteral("%1/%2/%3/%4/%5/%6/%7")
        .arg(shape)
        .arg(size)
        .arg(fill.rgba())
        .arg(outline.color().rgba())
        .arg(int(outline.style()))
        .arg(outline.widthF())
        .arg(ratio);
}

const QImage& markerImage(const QString& look, double side, double ratio,
                          const std::function<void(QPainter&)>& draw) {
    // The returned reference points into this table, and a later call may insert or clear, so use
    // it before asking for another look.
    static QHash<QString, QImage> cache;
    constexpr qsizetype MaxCached = 768;
    if (const auto found = cache.constFind(look); found != cache.constEnd())
        return *found;
    if (cache.size() >= MaxCached)
        cache.clear();
    // Rounds up to whole device pixels: side 11 at ratio 1.5 gives 17.
    QImage image(QSize(int(std::ceil(side * ratio)), int(std::ceil(side * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    // Set before painting starts, so that draw works in logical pixels.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    draw(p);
    p.end();
    return *cache.insert(look, image);
}

} // namespace tw::chart
