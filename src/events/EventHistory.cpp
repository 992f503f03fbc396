// SPDX-License-Identifier: GPL-3.0-or-later
#include "EventHistory.h"

#include "EventListModel.h"
#include "PriceContext.h"

#include <QDateTime>
#include <QDir>
#include <QTimer>

namespace tw {

using history::HistoryStore;
using history::RowKind;

EventHistory::EventHistory(EventListModel& list, Report report)
    : list_(list), report_(std::move(report)) {}

EventHistory::~EventHistory() {
    list_.setOlderRows({}); // the list outlives us
}

std::optional<QString> EventHistory::open(const QString& path) {
    if (const auto error = store_.open(path))
        return historyNotSaved(error->reason);
    writing_ = true;
    olderThan_ = HistoryStore::Newest;
    list_.setOlderRows([this](int limit) {
        std::vector<EventRow> page;
        const auto rows = store_.newestBefore(olderThan_, limit);
        if (store_.lastFailure()) {
            stopAfterReadFailure();
            return page;
        }
        page.reserve(rows.size());
        // Summary rows get back their whale window and its price context.
        const auto windows = rows.empty() ? QHash<qint64, history::ChartHistory::Window>{}
                                          : chart_.windowsOf(rows.back().id, rows.front().id);
        for (const history::HistoryRow& row : rows) {
            const auto w = windows.constFind(row.id);
            if (w == windows.constEnd()) {
                page.push_back({row.caption, row.subItems, 0, {}});
                continue;
            }
            const chart::PriceContext context{w->priceOpen, w->priceSummary, w->priceAfter};
            page.push_back({row.caption, row.subItems, w->openMs, chart::contextText(context)});
        }
        if (!rows.empty())
            olderThan_ = rows.back().id;
        return page;
    });
    return std::nullopt;
}

std::optional<QString> EventHistory::keep(const QString& caption, const QStringList& subItems) {
    if (!writing_)
        return std::nullopt;
    const auto id = store_.append(QDateTime::currentMSecsSinceEpoch(), caption, subItems,
                                  kindOf(caption, subItems));
    if (!id) {
        writing_ = false;
        return historyNotSaved(store_.lastError());
    }
    lastKeptId_ = *id;
    // Stored pages start below the first row of this run, never with it.
    if (olderThan_ == HistoryStore::Newest)
        olderThan_ = *id;
    return std::nullopt;
}

void EventHistory::replace(qint64 id, const QStringList& subItems) {
    // A failed update leaves the first texts; the next row's write reports a broken store.
    if (writing_ && id > 0)
        store_.replaceSubItems(id, subItems);
}

// A damaged page found while scrolling: nothing more goes into that file.
void EventHistory::stopAfterReadFailure() {
    writing_ = false;
    const QString sentence = historyNotSaved(store_.lastError());
    store_.close();
    // Not from inside the list's own fetch.
    if (report_)
        QTimer::singleShot(0, &list_, [report = report_, sentence] { report(sentence); });
}

void EventHistory::clear() {
    if (store_.isOpen()) {
        store_.clear();
        chart_.clearWindows();
    }
}

history::ExportResult EventHistory::exportTo(const QString& csvPath) {
    return history::exportHistory(store_, csvPath);
}

RowKind EventHistory::kindOf(const QString& caption, const QStringList& subItems) {
    if (caption == QLatin1String("Disconnected..."))
        return RowKind::Disconnect;
    const QString first = subItems.value(0);
    if (first == QLatin1String("TRADINGVIEW"))
        return RowKind::Signal;
    if (first == QLatin1String("Socket") || first == QLatin1String("Socket error"))
        return RowKind::Listener;
    if (first.startsWith(u"Long liquidated") || first.startsWith(u"Short liquidated") ||
        first.startsWith(u"Longs liquidated") || first.startsWith(u"Shorts liquidated"))
        return RowKind::Liquidation;
    // Notes of the history, the recorder and the replay are one sentence.
    if (subItems.size() <= 1)
        return RowKind::Notice;
    return RowKind::Summary;
}

QString historyNotSaved(const QString& reason) {
    return QStringLiteral("History not saved: ") + reason;
}

QString historyFilePath(const std::filesystem::path& settingsPath, bool portable) {
    if (!portable)
        return HistoryStore::defaultPath();
    // whales.ini keeps the name it always had; any other settings file gets
    // its own, so two of one folder never share a store.
    const std::filesystem::path name = settingsPath.filename();
    const std::filesystem::path store =
        name == "whales.ini" ? std::filesystem::path("history.sqlite")
                             : std::filesystem::path(name.native() + ".history.sqlite");
    return QString::fromStdString((settingsPath.parent_path() / store).string());
}

} // namespace tw
