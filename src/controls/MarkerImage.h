// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A marker's look drawn once into a small image, then copied: a full hour
// holds hundreds of markers, and each antialiased shape would otherwise go
// through the raster engine's thread pool.

#include <QColor>
#include <QImage>
#include <QPen>
#include <QString>
#include <functional>

class QPainter;

namespace tw::chart {

// Names a look: the shape, its size, fill, outline and the pixel ratio.
QString markerLook(int shape, double size, const QColor& fill, const QPen& outline, double ratio);
// The image of a look, `side` logical pixels square at `ratio`; `draw`
// paints it, antialiased, when it is not cached yet.
const QImage& markerImage(const QString& look, double side, double ratio,
                          const std::function<void(QPainter&)>& draw);

} // namespace tw::chart
