#pragma once

#include <QByteArrayList>
#include <QDateTime>
#include <QLocale>

namespace tw::listener {

// The ten lines of the HTML usage page every client receives on accept.
const QByteArrayList& usagePageLines();
// The page's length in bytes with a CR LF after each line.
qsizetype usagePageLength();

// The header lines of the reply (without their CR LF, the empty line
// excluded): the date in the given locale's day and month abbreviations.
QByteArrayList usageReplyHeaderLines(const QDateTime& now, const QLocale& locale);

} // namespace tw::listener
