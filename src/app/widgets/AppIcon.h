// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

namespace tw {

// The application and tray icon, drawn so that no image plugin is needed.
QIcon appIcon();

} // namespace tw
