// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tw {

// Draws the icon afresh at five sizes from one set of shapes, a rounded tile, a wave and a dot,
// and collects the pixmaps in one QIcon.
QIcon appIcon() {
    QIcon icon;
    for (const int size : {16, 22, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The shapes use a 64 by 64 grid: at size 16 the scale is 0.25, so the corner radius of 12
        // becomes 3 pixels.
        p.scale(size / 64.0, size / 64.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1d, 0x35, 0x57));
        p.drawRoundedRect(QRectF(0, 0, 64, 64), 12, 12);
        QPainterPath wave;
        wave.moveTo(0, 40);
        wave.quadTo(14, 28, 28, 40);
        wave.quadTo(42, 52, 64, 36);
        wave.lineTo(64, 64);
        wave.lineTo(0, 64);
        wave.closeSubpath();
        p.setBrush(QColor(0x4f, 0xa7, 0xff));
        p.drawPath(wave);
        p.setBrush(QColor(0xf1, 0xfa, 0xee));
        p.drawEllipse(QPointF(46, 18), 7, 7);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace tw
