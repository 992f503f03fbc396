// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tw::X11Pointer {

// Moves the pointer to the absolute root position (x, y) and presses and
// releases the left button there with XTest; the pointer stays at (x, y).
// The events go to whatever window lies under the point. False when there is
// no X11 session to send them to.
bool clickLeftAt(int x, int y);

} // namespace tw::X11Pointer
