// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11Pointer.h"

#include "X11Session.h"

#include <cstdint>
#include <xcb/xtest.h>

namespace tw::X11Pointer {

namespace {
// Clicks by faking input with XTest over the connection Qt already holds. The motion goes first,
// so that the press and release land at the new position.
constexpr std::uint8_t LeftButton = 1;
constexpr std::uint8_t AbsoluteMotion = 0; // motion detail 0: x and y are root coordinates
} // namespace

bool clickLeftAt(int x, int y) {
    const std::optional<X11Session> session = currentX11Session();
    if (!session)
        return false;
    xcb_connection_t* c = session->connection;
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, AbsoluteMotion, XCB_CURRENT_TIME, session->root,
                        static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, LeftButton, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, LeftButton, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // xcb only queues the requests above; without the flush the click could wait for later
    // traffic. True means sent, not that the server accepted it.
    xcb_flush(c);
    return true;
}

} // namespace tw::X11Pointer
