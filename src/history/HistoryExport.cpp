// SPDX-License-Identifier: GPL-3.0-or-later
#include "HistoryExport.h"

#include "ChartHistory.h"
#include "CsvWriter.h"
#include "HistoryStore.h"
#include "RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::history {

namespace {

// Writes the stored history as CSV. Every exportHistory() overload ends in the one that takes an
// open store and a filesystem path. That one refuses the store's own files, settles once which
// optional columns to write, then streams rows through CsvWriter into a FileReplacement and
// commits it only after all reading and writing has succeeded. Header and cell functions come in
// pairs whose order and count must stay equal.
constexpr int ListColumns = 5;
constexpr qsizetype FlushBytes = 256 * 1024;

// Negative decimals mean up to 12 significant digits without trailing zeros, as in 64250.5;
// otherwise the count is fixed, so 1.5 with 4 gives 1.5000. The decimal sign is a point in every
// locale.
QString plainNumber(const std::optional<double>& value, int decimals = -1) {
    if (!value)
        return {};
    return decimals < 0 ? QString::number(*value, 'g', 12) : QString::number(*value, 'f', decimals);
}

// A zero start price has no percentage and counts as unknown. From 200 to 201 the move is 0.5.
std::optional<double> movePercent(const std::optional<double>& from,
                                  const std::optional<double>& to) {
    if (!from || !to || *from == 0)
        return std::nullopt;
    return (*to - *from) / *from * 100.0;
}

// Gives five cells even without a window, to keep the columns after them in place.
QStringList contextCells(const ChartHistory::Window* w) {
    if (!w)
        return {QString(), QString(), QString(), QString(), QString()};
    return {plainNumber(w->priceOpen), plainNumber(w->priceSummary), plainNumber(w->priceAfter),
            plainNumber(movePercent(w->priceOpen, w->priceSummary), 4),
            plainNumber(movePercent(w->priceOpen, w->priceAfter), 4)};
}

} // namespace

QStringList contextHeader() {
    return {QStringLiteral("Price at open"), QStringLiteral("Price at summary"),
            QStringLiteral("Price one minute after"), QStringLiteral("Move at summary %"),
            QStringLiteral("Move one minute after %")};
}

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
    // Covers sub-items 0 to 3 and pads missing ones, so a row has six cells here. A fifth sub-item
    // is left to the market column.
    for (int i = 0; i < ListColumns - 1; ++i)
        cells << (i < row.subItems.size() ? row.subItems.at(i) : QString());
    return cells;
}

bool isStoreFile(const std::filesystem::path& target, const QString& storePath) {
    namespace fs = std::filesystem;
    // weakly_canonical() follows links in the part of the path that exists, so a target not yet
    // created can be compared too.
    const auto resolved = [](const fs::path& path) {
        std::error_code ec;
        fs::path canonical = fs::weakly_canonical(path, ec);
        return ec ? fs::absolute(path, ec).lexically_normal() : canonical;
    };
    const fs::path wanted = resolved(target);
    struct stat targetInfo {};
    const bool targetExists = ::stat(target.c_str(), &targetInfo) == 0;
    const std::string store = QFile::encodeName(storePath).toStdString();
    for (const char* suffix : {"", "-wal", "-shm", "-journal", ".lock"}) {
        const fs::path file = store + suffix;
        if (resolved(file) == wanted)
            return true;
        // A hard link is the same file under another name.
        struct stat info {};
        // Inode numbers are unique only within one device, so both must match.
        if (targetExists && ::stat(file.c_str(), &info) == 0 && info.st_dev == targetInfo.st_dev &&
            info.st_ino == targetInfo.st_ino)
            return true;
    }
    return false;
}

ExportResult exportHistory(HistoryStore& store, const std::filesystem::path& target) {
    ExportResult result;
    const bool toStandardOutput = target == "-";
    const QString name = QDir::toNativeSeparators(QFile::decodeName(target.c_str()));
    if (!store.isOpen()) {
        result.error = QStringLiteral("the history is not open");
        return result;
    }
    if (!toStandardOutput && isStoreFile(target, store.path())) {
        result.error = QStringLiteral("%1 is the history itself; choose another file").arg(name);
        return result;
    }
    std::optional<FileReplacement> file;
    if (toStandardOutput)
        file.emplace(STDOUT_FILENO);
    else
        // The history's rows are the user's alone, in the export too.
        file.emplace(target, FileReplacement::Nodes::WriteInto, FileReplacement::OwnerOnly);
    // Reads the file's error when called, so one lambda serves opening, writing and committing.
    const auto writeFailed = [&] {
        result.error =
            QStringLiteral("cannot write %1: %2").arg(name, QString::fromStdString(file->error()));
        return result;
    };
    if (file->failed())
        return writeFailed();

    // The six columns stay as they were; the context follows only when there is some.
    ChartHistory chart(store);
    const bool withContext = chart.hasWindows();
    // Loads all windows up front, so each row costs a hash lookup instead of a query.
    const QHash<qint64, ChartHistory::Window> windows =
        withContext ? chart.windowsOf(0, HistoryStore::Newest)
                    : QHash<qint64, ChartHistory::Window>{};
    // The market, last, only when a stored row names one.
    const bool withMarket = store.hasMarketColumn();
    CsvWriter csv;
    QStringList header = withContext ? exportHeader() + contextHeader() : exportHeader();
    if (withMarket)
        header << QStringLiteral("Market");
    csv.append(header);
    const auto flush = [&] {
        const QByteArray bytes = csv.take();
        return file->write({bytes.constData(), static_cast<std::size_t>(bytes.size())});
    };
    bool written = true;
    // The loop returns true also when the visitor stops it, so a failed write shows only in
    // written, and false here means a read error.
    const bool read = store.forEachOldestFirst([&](const HistoryRow& row) {
        QStringList cells = exportCells(row);
        if (withContext) {
            const auto found = windows.constFind(row.id);
            cells += contextCells(found == windows.constEnd() ? nullptr : &*found);
        }
        // value(4) gives an empty cell for rows with fewer than five sub-items.
        if (withMarket)
            cells << row.subItems.value(4);
        csv.append(cells);
        ++result.rows;
        // Checked after a whole record, so the buffer can pass 262,144 bytes by part of one.
        if (csv.text().size() >= FlushBytes)
            written = flush();
        return written;
    });
    if (!read) {
        // Not committed: a file target keeps what it held.
        result.error = QStringLiteral("cannot read the history: %1").arg(store.lastError());
        return result;
    }
    // The order matters: the last flush writes what stayed below the limit, and commit() runs only
    // if each write before it succeeded.
    if (!written || !flush() || !file->commit())
        return writeFailed();
    result.ok = true;
    return result;
}

ExportResult exportHistory(HistoryStore& store, const QString& target) {
    return exportHistory(store, std::filesystem::path(QFile::encodeName(target).toStdString()));
}

ExportResult exportHistory(const QString& storePath, const std::filesystem::path& target) {
    HistoryStore store;
    // Read-only mode takes no lock file, so a running instance that holds it does not block the
    // export.
    if (const auto error = store.open(storePath, HistoryStore::Mode::ReadOnly)) {
        ExportResult result;
        result.error = error->reason;
        return result;
    }
    return exportHistory(store, target);
}

ExportResult exportHistory(const QString& storePath, const QString& target) {
    return exportHistory(storePath, std::filesystem::path(QFile::encodeName(target).toStdString()));
}

} // namespace tw::history
