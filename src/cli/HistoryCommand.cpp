// SPDX-License-Identifier: GPL-3.0-or-later
#include "HistoryCommand.h"

#include "AppConfigFile.h"
#include "CommandLine.h"
#include "EventHistory.h"
#include "HistoryExport.h"

#include <QCoreApplication>
#include <QDir>

namespace tw {

// Works out which settings and history files a command line means, and exports the stored history
// as CSV. historyFileFor expects the path that settingsFileFor returned.
std::filesystem::path settingsFileFor(const CommandLine& commandLine) {
    return commandLine.configFile.empty() ? settingsFilePath() : commandLine.configFile;
}

QString historyFileFor(const CommandLine& commandLine, const std::filesystem::path& settingsFile) {
    // Needs the application object to exist already, as Qt knows no program folder before that.
    const std::filesystem::path programDir = QCoreApplication::applicationDirPath().toStdString();
    // With --config this is true whatever folder the file lies in.
    const bool portable =
        !commandLine.configFile.empty() || settingsFile.parent_path() == programDir;
    return historyFilePath(settingsFile, portable);
}

int exportHistoryCommand(const QString& storePath, const std::filesystem::path& csvPath,
                         std::FILE* out, std::FILE* err) {
    // Read-only: a running window keeps its store.
    const history::ExportResult result = history::exportHistory(storePath, csvPath);
    if (!result.ok) {
        std::fprintf(err, "tidewatch: cannot export the history: %s\n",
                     result.error.toLocal8Bit().constData());
        return 1;
    }
    // With "-" the rows themselves go to standard output, where a count line would end up in the
    // CSV.
    if (csvPath != "-")
        std::fprintf(out, "%lld rows written to %s\n", static_cast<long long>(result.rows),
                     csvPath.c_str());
    return 0;
}

} // namespace tw
