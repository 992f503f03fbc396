#include "HistoryExport.h"

#include "ChartHistory.h"
#include "CsvWriter.h"
#include "HistoryStore.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>

namespace tw::history {

namespace {

constexpr int ListColumns = 5;
constexpr qsizetype FlushBytes = 256 * 1024;

QString plainNumber(const std::optional<double>& value, int decimals = -1) {
    if (!value)
        return {};
    return decimals < 0 ? QString::number(*value, 'g', 12) : QString::number(*value, 'f', decimals);
}

std::optional<double> movePercent(const std::optional<double>& from,
                                  const std::optional<double>& to) {
    if (!from || !to || *from == 0)
        return std::nullopt;
    return (*to - *from) / *from * 100.0;
}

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
    // The six columns stay as they were; the context follows only when there is some.
    ChartHistory chart(store);
    const bool withContext = chart.hasWindows();
    const QHash<qint64, ChartHistory::Window> windows =
        withContext ? chart.windowsOf(0, HistoryStore::Newest)
                    : QHash<qint64, ChartHistory::Window>{};
    CsvWriter csv;
    csv.append(withContext ? exportHeader() + contextHeader() : exportHeader());
    bool written = true;
    const bool read = store.forEachOldestFirst([&](const HistoryRow& row) {
        if (withContext) {
            const auto found = windows.constFind(row.id);
            csv.append(exportCells(row) +
                       contextCells(found == windows.constEnd() ? nullptr : &*found));
        } else {
            csv.append(exportCells(row));
        }
        ++result.rows;
        if (csv.text().size() >= FlushBytes)
            written = file.write(csv.take()) >= 0;
        return written;
    });
    if (written)
        written = file.write(csv.take()) >= 0;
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
