// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The chart's liquidation marker: a triangle pointing the way the forced
// order went, its area following the USD like a whale's bubble, filled by
// the side that was liquidated and outlined in the palette's text colour
// with the market's line style.

#include "ChartScene.h"

#include <QColor>

class QPainter;
class QPen;

namespace tw::chart {

// Mid-tone fills, at least 3:1 against both a white and a black background,
// apart from the whale sides' blue and orange-red.
inline const QColor LongsLiquidatedFill{0xB0, 0x50, 0xD0};  // purple, like the row
inline const QColor ShortsLiquidatedFill{0xB8, 0x86, 0x0B}; // amber, like the row
QColor liquidationFill(MarkerKind kind);

void drawLiquidationMarker(QPainter& painter, const Marker& marker, const QPen& outline);

} // namespace tw::chart
