/*
 * Writes the stored history rows to a CSV file through a QSaveFile, so the target changes only on
 * a successful commit. The path overload opens a store read-only and hands it to the store
 * overload, which passes each row through exportCells and CsvWriter. exportHeader and exportCells
 * must keep the same column order.
 */
#include "HistoryExport.h"

#include "CsvWriter.h"
#include "HistoryStore.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>

namespace tw::history {

namespace {

constexpr int ListColumns = 5;
constexpr qsizetype FlushBytes = 256 * 1024;

} // namespace

QStringList exportHeader() {
    return {QStringLiteral("UTC time"),       QStringLiteral("Event time"),
            QStringLiteral("Round time"),     QStringLiteral("Contracts bought"),
            QStringLiteral("Contracts sold"), QStringLiteral("Sentiment")};
}

QStringList exportCells(const HistoryRow& row) {
    QStringList cells;
    cells.reserve(1 + ListColumns);
    cells << QDateTime::fromMSecsSinceEpoch(row.timeMs, Qt::UTC).toString(Qt::ISODateWithMs)
          << row.caption;
    // The caption fills the first list column, so four sub-items remain; padding short rows keeps
    // six cells in each record.
    for (int i = 0; i < ListColumns - 1; ++i)
        cells << (i < row.subItems.size() ? row.subItems.at(i) : QString());
    return cells;
}

ExportResult exportHistory(HistoryStore& store, const QString& path) {
    ExportResult result;
    const QString name = QDir::toNativeSeparators(path);
    if (!store.isOpen()) {
        result.error = QStringLiteral("the history is not open");
        return result;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = QStringLiteral("cannot write %1: %2").arg(name, file.errorString());
        return result;
    }
    CsvWriter csv;
    csv.append(exportHeader());
    bool written = true;
    const bool read = store.forEachOldestFirst([&](const HistoryRow& row) {
        csv.append(exportCells(row));
        ++result.rows;
        // take() empties the buffer, which holds memory near 256 KiB however long the history is.
        if (csv.text().size() >= FlushBytes)
            written = file.write(csv.take()) >= 0;
        return written;
    });
    // Writes what is left below the threshold; for an empty store that is just the header.
    if (written)
        written = file.write(csv.take()) >= 0;
    // Tested before commit, since a partly read history would otherwise replace the existing file.
    if (!read) {
        file.cancelWriting();
        result.error = QStringLiteral("cannot read the history: %1").arg(store.lastError());
        return result;
    }
    if (!written || !file.commit()) {
        result.error = QStringLiteral("cannot write %1: %2").arg(name, file.errorString());
        return result;
    }
    result.ok = true;
    return result;
}

ExportResult exportHistory(const QString& storePath, const QString& path) {
    HistoryStore store;
    if (const auto error = store.open(storePath, HistoryStore::Mode::ReadOnly)) {
        ExportResult result;
        result.error = error->reason;
        return result;
    }
    return exportHistory(store, path);
}

} // namespace tw::history
