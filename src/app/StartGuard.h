// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandLine.h"
#include "RunningCopy.h"

#include <QString>
#include <optional>

namespace tw {

// What a start makes of the one-copy guard's claim: go on (exitCode empty),
// or end with exitCode. line, when not empty, is said once on stderr; the
// headless face puts priority in front of it for the journal.
struct StartVerdict {
    std::optional<int> exitCode;
    QString line;
    int priority = 6;
};

// Claims the settings file for this start. A recording or a replay needs a
// copy of its own, so beside a running copy that start is refused.
StartVerdict claimSettingsFile(RunningCopy& runningCopy, RunningCopy::Face face,
                               const CommandLine& commandLine,
                               const std::filesystem::path& settingsPath);

} // namespace tw
