#pragma once

#include <QString>
#include <QStringList>

namespace tw::history {

class HistoryStore;
struct HistoryRow;

// The header row of an export: the UTC time, then the list's five columns.
QStringList exportHeader();
// One row's cells: ISO 8601 UTC time with milliseconds, then the caption and
// the four sub-items as shown (missing ones empty).
QStringList exportCells(const HistoryRow& row);

// The columns that follow when the store holds whale windows' price
// context: the prices at open, at the summary and one minute after, and the
// moves from the open price in percent. Empty cells where a price is unknown.
QStringList contextHeader();

struct ExportResult {
    bool ok = false;
    qint64 rows = 0;
    QString error; // when not ok, e.g. "cannot write /x.csv: Permission denied"
};

// Writes the whole store, oldest row first, to path. The file appears only
// when everything has been written; an existing file is replaced.
ExportResult exportHistory(HistoryStore& store, const QString& path);
// The same from the store file, read-only, so it works beside a running window.
ExportResult exportHistory(const QString& storePath, const QString& path);

} // namespace tw::history
