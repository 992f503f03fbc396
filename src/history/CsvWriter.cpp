// SPDX-License-Identifier: GPL-3.0-or-later
#include "CsvWriter.h"

namespace tw::history {

// Builds CSV text a record at a time: record() passes each cell through field(), which adds quotes
// only where needed.
QByteArray CsvWriter::field(QStringView text) {
    QByteArray utf8 = text.toUtf8();
    const bool quote =
        utf8.contains(',') || utf8.contains('"') || utf8.contains('\r') || utf8.contains('\n');
    if (!quote)
        return utf8;
    // Inner quotes are doubled before the outer pair goes on: a"b becomes "a""b".
    utf8.replace("\"", "\"\"");
    return '"' + utf8 + '"';
}

QByteArray CsvWriter::record(const QStringList& cells) {
    QByteArray line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += ',';
        line += field(cells.at(i));
    }
    line += "\r\n";
    return line;
}

} // namespace tw::history
