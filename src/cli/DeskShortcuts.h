// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string_view>

namespace tw {

// The window's keyboard shortcuts: the keys (as QKeySequence reads them),
// the object name of the action they trigger and what it does.
struct DeskShortcut {
    std::string_view keys;
    std::string_view action;
    std::string_view what;
};

// clang-format off
inline constexpr std::array<DeskShortcut, 7> DeskShortcuts{{
    {"Ctrl+M", "actMute",        "Mute alerts"},
    {"Ctrl+E", "actExportCsv",   "Export to CSV"},
    {"Ctrl+,", "actPreferences", "Preferences"},
    {"Ctrl+Q", "actQuit",        "Quit"},
    {"F11",    "actCompactMode", "Compact mode"},
    {"Ctrl+G", "actChart",       "Show or hide the price chart"},
    {"Ctrl+T", "actTape",        "Show or hide the whale tape"},
}};
// clang-format on

} // namespace tw
