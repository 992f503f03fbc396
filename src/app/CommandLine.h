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

    // --config FILE, made absolute; empty: the usual place.
    std::filesystem::path configFile;

    // --export-history FILE: write the stored history as CSV and exit.
    QString exportHistoryFile;
    // --record FILE: append every message from the exchange to FILE.
    QString recordFile;
    // --replay FILE [--speed X]: play FILE instead of connecting.
    QString replayFile;
    double replaySpeed = 1.0;
    // --headless: no window and no display; status lines on stderr.
    bool headless = false;
};

// `arguments` starts with the program name, as argv does.
CommandLine parseCommandLine(const QStringList& arguments);
CommandLine parseCommandLine(int argc, char* argv[]);

// Why the file cannot serve as the settings file (a folder, no permission to
// read it); empty when it can, also when it does not exist yet.
QString settingsFileProblem(const std::filesystem::path& file);

} // namespace tw
