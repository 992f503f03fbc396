// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>

namespace tw {

// What the command line asks for. Parsed before any application object
// exists, so --help, --version and mistakes answer without a display.
struct CommandLine {
    // Set: print `message` (to stdout when exitCode is 0, else to stderr) and
    // exit with exitCode instead of starting.
    std::optional<int> exitCode;
    QString message;

    // File names are the bytes the shell gave, whatever their encoding.
    // --config FILE, made absolute; empty: the usual place.
    std::filesystem::path configFile;

    // --export-history FILE: write the stored history as CSV and exit; "-" is
    // standard output.
    std::filesystem::path exportHistoryFile;
    // --record FILE: append every message from the exchange to FILE.
    std::filesystem::path recordFile;
    // --replay FILE [--speed X]: play FILE instead of connecting.
    std::filesystem::path replayFile;
    double replaySpeed = 1.0;
    // --headless: no window and no display; status lines on stderr.
    bool headless = false;
    // --tray: the window starts hidden in the tray.
    bool tray = false;
};

// Exit status of a usage mistake that a second look at the options mends:
// options that cannot work together, a value out of range.
inline constexpr int UsageExitCode = 2;

// `arguments` starts with the program name, as argv does; file names in it
// are taken in the local 8-bit encoding.
CommandLine parseCommandLine(const QStringList& arguments);
// The bytes of argv as they are.
CommandLine parseCommandLine(int argc, char* argv[]);

// A file name as the user reads it in a message.
QString displayName(const std::filesystem::path& file);

// Why the file cannot serve as the settings file (a folder, a pipe or device,
// no permission to read it); empty when it can, also when it does not exist
// yet. Never waits on a pipe.
QString settingsFileProblem(const std::filesystem::path& file);

} // namespace tw
