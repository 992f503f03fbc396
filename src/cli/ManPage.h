// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

namespace tw {

// Text as roff source: backslashes and dashes escaped, "--name" in bold, the
// option table's value names (FILE, X) in italics, no line read as a request.
QString roffText(QStringView text);

// The man page: `source` (the hand-written page) with @PROJECT_VERSION@,
// @TW_SYNOPSIS@ and @TW_OPTIONS@ filled in from the option table and
// @TW_KEYS@ from the window's shortcut table.
QString manPage(const QString& source, QStringView version);

} // namespace tw
