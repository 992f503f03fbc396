// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string_view>

namespace tw {

// The twenty stored option boxes, in the order they are loaded.
struct SettingsKey {
    std::string_view key;
    std::string_view checkBox; // object name of the box
    bool defaultValue;
    int saveOrder; // 1-based position when saving
};

inline constexpr std::string_view SettingsSection = "default";

// clang-format off
inline constexpr std::array<SettingsKey, 20> SettingsKeys{{
    {"autoconnect",      "chkAutoconnect",             true,   1},
    {"StayOnTop",        "chkStayOnTop",               false,  3},
    {"transparency",     "chkTransparency",            false,  4},
    {"marketprice",      "chkDontDisplayMarketPrice",  true,   5},
    {"togglesentiment",  "chkSentimentIndicator",      false,  6},
    {"resetsentiment",   "chkResetSentimentIndicator", false,  7},
    {"nocolors",         "chkNoColors",                false,  8},
    {"winnotifications", "chkNotifications",           false,  9},
    {"OnlyPumps",        "chkOnlyPumpDump",            false, 10},
    {"noaudio",          "chkNoAudioAlert",            false, 11},
    {"PriceTaskbar",     "chkShowPriceTaskbar",        false,  2},
    {"TaskbarSentiment", "chkTaskbarSentiment",        true,  13},
    {"alert1",           "ChkLevel1",                  true,  14},
    {"alert2",           "ChkLevel2",                  true,  15},
    {"alert3",           "ChkLevel3",                  true,  16},
    {"alert4",           "ChkLevel4",                  true,  17},
    {"alert5",           "ChkLevel5",                  true,  18},
    {"alertLong",        "chkLongAlert",               true,  19},
    {"alertShort",       "chkShortAlert",              true,  20},
    {"HideOnMinimize",   "chkHideOnMinimize",          false, 12},
}};
// clang-format on

// The keys in the order they are saved.
std::array<SettingsKey, 20> settingsKeysInSaveOrder();

} // namespace tw
