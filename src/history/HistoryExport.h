// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>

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

// Writes the whole store, oldest row first, to target. A regular file
// appears only when everything has been written (an existing one is replaced,
// keeping its owner and mode); a character device or a named pipe is written
// into; "-" is standard output. Nothing is written over the store's own
// files, and a read error leaves a file target as it was.
ExportResult exportHistory(HistoryStore& store, const std::filesystem::path& target);
ExportResult exportHistory(HistoryStore& store, const QString& target);
// The same from the store file, read-only, so it works beside a running window.
ExportResult exportHistory(const QString& storePath, const std::filesystem::path& target);
ExportResult exportHistory(const QString& storePath, const QString& target);

// Whether target is the store at storePath, or the journal, shared memory or
// lock file beside it, under any name (links included).
bool isStoreFile(const std::filesystem::path& target, const QString& storePath);

} // namespace tw::history
