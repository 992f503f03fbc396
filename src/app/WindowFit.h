// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace tw {

// Where a top-level window opens: the top-left of its frame and the size of
// its client area.
struct WindowPlacement {
    QPoint framePos;
    QSize size;
    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

struct WindowFitRequest {
    QSize wanted;                   // the client size asked for: as built, or as saved
    QSize minimum;                  // the client's minimum size
    std::optional<QPoint> framePos; // where the frame was left; none: centred
    QMargins frame;                 // the window manager's decoration around the client
    QRect available;                // the screen's area without panels and docks
};

// The client shrinks to what the available area leaves inside the frame, but
// never below its minimum; the frame then lies inside the area, centred or
// where it was left. A window too big even at its minimum keeps its top-left
// corner (the title bar) on the screen.
WindowPlacement fitWindow(const WindowFitRequest& request);

// The decoration assumed until the window manager has framed the window: a
// title bar and thin borders, in logical pixels.
inline constexpr QMargins AssumedFrame{4, 30, 4, 4};

} // namespace tw
