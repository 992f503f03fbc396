// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFit.h"

#include <algorithm>

namespace tw {

namespace {

// Keeps [start, start + length) inside [low, high), or starts at low when too long.
int fitSpan(int start, int length, int low, int high) {
    return std::max(low, std::min(start, high - length));
}

} // namespace

WindowPlacement fitWindow(const WindowFitRequest& request) {
    const QMargins& frame = request.frame;
    const QSize decoration(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QRect& area = request.available;
    const QSize room = (area.size() - decoration).expandedTo(QSize(0, 0));
    const QSize size = request.wanted.boundedTo(room).expandedTo(request.minimum);
    const QSize outer = size + decoration;

    QPoint pos = request.framePos.value_or(QPoint(area.x() + (area.width() - outer.width()) / 2,
                                                  area.y() + (area.height() - outer.height()) / 2));
    pos.setX(fitSpan(pos.x(), outer.width(), area.left(), area.left() + area.width()));
    pos.setY(fitSpan(pos.y(), outer.height(), area.top(), area.top() + area.height()));
    return {pos, size};
}

} // namespace tw
