#pragma once

// The status lines of --headless: one event row a line on stderr, led by the
// journal's priority prefix, so systemd files each at its level.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tw {

constexpr int JournalWarning = 4;
constexpr int JournalInfo = 6;

// "<6>Socket listening for alerts on port 80\n": the row's texts, empty ones
// left out, on one line; a caption that is only the row's time is left out
// too, as the journal keeps its own.
QByteArray journalLine(const QString& caption, const QStringList& subItems, bool captionIsTime);

// Rows that tell of a failure are warnings; the others information.
int journalPriority(const QString& caption, const QStringList& subItems);

} // namespace tw
