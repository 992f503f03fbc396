// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11Session.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>

namespace tw {

namespace {

bool waylandSession() {
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Qt opens the screen DISPLAY names; its root window is the one Qt uses.
int displayScreen() {
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0)
        return 0;
    std::free(host);
    return screen;
}

} // namespace

std::optional<X11Session> currentX11Session() {
    // Only a GUI application has an X connection; a core one is not downcast.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || waylandSession())
        return std::nullopt;
    const auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return std::nullopt;
    xcb_connection_t* connection = x11->connection();
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int skip = displayScreen(); skip > 0 && it.rem > 1; --skip)
        xcb_screen_next(&it);
    if (it.rem == 0)
        return std::nullopt;
    return X11Session{connection, it.data->root};
}

} // namespace tw
