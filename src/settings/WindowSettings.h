// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPoint>
#include <QSize>
#include <filesystem>
#include <optional>
#include <string_view>

namespace tw {

class IniFile;

// What the window remembers of itself, in a [window] section: where it was
// and how big and how the chart and the event list shared the page (in the
// window's state file, written at close), and whether the first-start notice
// was put away (in the settings file, written when it is dismissed). The
// settings file is never written at exit, and [default] keeps the option
// boxes alone.
struct WindowSettings {
    std::optional<QPoint> framePos; // the frame's top-left when last closed
    std::optional<QSize> size;      // the client size in the normal (not compact) mode
    bool maximized = false;
    QList<int> split; // chart pane, event list; empty: as built
    bool noticeDismissed = false;
    // Dismissed while the trading keys were on, so their part was read too.
    bool noticeTradingKeysSeen = false;

    friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

inline constexpr std::string_view WindowSection = "window";

// The window's state file beside the settings file: "whales.ini" gives
// "whales.window.ini".
std::filesystem::path windowStatePath(const std::filesystem::path& settingsPath);

// A missing or malformed value is left out (the window opens as built).
WindowSettings readWindowSettings(const IniFile& ini);
// Where the window is and how big; the split when there is one.
void writeWindowGeometry(IniFile& ini, const WindowSettings& window);
// The notice put away, written the moment it is dismissed.
void writeNoticeDismissed(IniFile& ini, bool tradingKeysSeen);

// Whether the first-start notice shows: until it is dismissed, and once more
// when the trading keys are on and were not on when it was dismissed.
bool noticeWanted(const WindowSettings& window, bool tradingKeysOn);

} // namespace tw
