// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <xcb/xcb.h>

namespace tw {

// The X11 connection Qt runs on, with the root window of its screen.
struct X11Session {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
};

// Empty unless Qt runs on X11 outside a Wayland session: under Wayland an X
// client sees only the other X clients, so global input there would lie.
std::optional<X11Session> currentX11Session();

} // namespace tw
