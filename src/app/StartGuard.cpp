// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartGuard.h"

namespace tw {

StartVerdict claimSettingsFile(RunningCopy& runningCopy, RunningCopy::Face face,
                               const CommandLine& commandLine,
                               const std::filesystem::path& settingsPath) {
    const QString file = QString::fromStdString(settingsPath.string());
    const char* const ownCopyOption = !commandLine.recordFile.empty()   ? "--record"
                                      : !commandLine.replayFile.empty() ? "--replay"
                                                                        : nullptr;
    // Only a window start asks the running copy to show itself.
    const bool asksToShow = face == RunningCopy::Face::Window && !ownCopyOption;
    const RunningCopy::Claim claim =
        runningCopy.claim(asksToShow ? RunningCopy::Ask::Show : RunningCopy::Ask::Nothing);
    const QString pid = QString::number(runningCopy.runningPid());
    switch (claim) {
    case RunningCopy::Claim::Ours:
        return {};
    case RunningCopy::Claim::ShownThere:
        return {0, {}};
    case RunningCopy::Claim::HeadlessThere:
        return {1,
                QStringLiteral("tidewatch: no window started: a headless Tidewatch (process %1) "
                               "runs with %2; stop it first (systemctl --user stop "
                               "tidewatch-headless, or kill %1), or start with another --config")
                    .arg(pid, file),
                3};
    case RunningCopy::Claim::RunningThere:
        if (ownCopyOption)
            return {1,
                    QStringLiteral("tidewatch: %1 not started: Tidewatch already runs with %2; "
                                   "quit it first, or start with another --config")
                        .arg(QLatin1String(ownCopyOption), file),
                    3};
        // A headless start hands over to the copy that runs.
        return {0,
                QStringLiteral("tidewatch: not started: %1 (process %2) already runs with %3")
                    .arg(runningCopy.runningFace() == RunningCopy::Face::Window
                             ? QStringLiteral("a Tidewatch window")
                             : QStringLiteral("a headless Tidewatch"),
                         pid, file),
                5};
    case RunningCopy::Claim::Failed:
        break;
    }
    return {std::nullopt,
            QStringLiteral("tidewatch: running unguarded against a second copy: %1")
                .arg(runningCopy.problem()),
            4};
}

} // namespace tw
