// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <string>

namespace tw {

// "Start with the desktop": an XDG autostart entry, the desktop file that
// a session starts at login, in $XDG_CONFIG_HOME/autostart/.
inline constexpr const char* AutostartFileName = "tidewatch.desktop";

// The entry's place under the desktop's configuration folder
// ($XDG_CONFIG_HOME, ~/.config); empty for an empty folder.
std::filesystem::path autostartFileFor(const QString& configFolder);

struct AutostartState {
    bool on = false;   // an entry there that the session starts
    bool tray = false; // it starts the window hidden in the tray
    friend bool operator==(const AutostartState&, const AutostartState&) = default;
};

// One Exec line from a program and its arguments, quoted as the Desktop
// Entry rules ask (reserved characters in double quotes, `"`, `` ` ``, `$`
// and `\` escaped within, `%` doubled) and escaped as a desktop file's
// string value.
QString desktopExecLine(const QStringList& arguments);

// The entry's text: the program with the settings file in use and, for the
// tray, --tray.
std::string autostartEntry(const QString& program, const QString& settingsFile, bool tray);

// What an entry there says: none, switched off (Hidden=true, or the
// desktop's own switch), or on with or without --tray.
AutostartState readAutostart(const std::filesystem::path& file);

// Writes the entry (creating its folder) or, switched off, removes it; the
// failure's text, nothing when done.
std::optional<std::string> applyAutostart(const std::filesystem::path& file,
                                          const AutostartState& state, const QString& program,
                                          const QString& settingsFile);

} // namespace tw
