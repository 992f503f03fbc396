// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The listener's diagnostics, the same lines in the same category in both
// faces: "tidewatch.debugger", off unless QT_LOGGING_RULES turns it on.

#include <QLoggingCategory>
#include <QString>

namespace tw {

inline const QLoggingCategory& debuggerCategory() {
    static const QLoggingCategory category("tidewatch.debugger", QtInfoMsg);
    return category;
}

inline void writeDebugLine(const QString& line) {
    qCDebug(debuggerCategory).noquote() << line;
}

} // namespace tw
