// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdio>
#include <filesystem>

namespace tw {

struct CommandLine;

// Where main() finds the settings file and the history store; needs the
// application object (the program's folder decides portable use).
std::filesystem::path settingsFileFor(const CommandLine& commandLine);
QString historyFileFor(const CommandLine& commandLine, const std::filesystem::path& settingsFile);

// --export-history: writes the CSV, reports to `out`/`err`, returns the exit code.
// A csvPath of "-" is standard output, and then nothing else is said there.
int exportHistoryCommand(const QString& storePath, const std::filesystem::path& csvPath,
                         std::FILE* out, std::FILE* err);

} // namespace tw
