/*
 * Feeds history rows to a Qt view, newest first, and loads older ones from the store a page at a
 * time. oldestLoaded_ marks where the next page starts and exhausted_ stops fetching; fetchMore
 * advances them and reload resets them. Live rows enter at the front, older pages at the back, and
 * each change to rows_ sits between the begin and end calls that Qt requires.
 */
#include "HistoryPageModel.h"

#include "HistoryStore.h"

#include <array>

namespace tw::history {

HistoryPageModel::HistoryPageModel(HistoryStore* store, QObject* parent)
    : QAbstractTableModel(parent), store_(store), oldestLoaded_(HistoryStore::Newest),
      exhausted_(store == nullptr || !store->isOpen()) {}

void HistoryPageModel::reload() {
    beginResetModel();
    rows_.clear();
    oldestLoaded_ = HistoryStore::Newest;
    exhausted_ = store_ == nullptr || !store_->isOpen();
    endResetModel();
}

void HistoryPageModel::prependRow(HistoryRow row) {
    // Before the first page: older pages start below this row, never with it.
    if (row.id > 0 && oldestLoaded_ == HistoryStore::Newest)
        oldestLoaded_ = row.id;
    beginInsertRows({}, 0, 0);
    rows_.push_front(std::move(row));
    endInsertRows();
}

// Setting exhausted_ keeps the view from fetching the rows straight back; reload lifts it.
void HistoryPageModel::clear() {
    beginResetModel();
    rows_.clear();
    exhausted_ = true;
    endResetModel();
}

int HistoryPageModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int HistoryPageModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HistoryPageModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const HistoryRow& r = row(index.row());
    if (index.column() == 0)
        return r.caption;
    // Column 1 shows sub-item 0, and a row with too few sub-items shows an empty cell.
    const int sub = index.column() - 1;
    return sub < r.subItems.size() ? r.subItems.at(sub) : QString();
}

QVariant HistoryPageModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const std::array<QString, ColumnCount> headers{
        QStringLiteral("Event time"), QStringLiteral("Round time"),
        QStringLiteral("Contracts bought"), QStringLiteral("Contracts sold"),
        QStringLiteral("Sentiment")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return {};
    return headers.at(static_cast<std::size_t>(section));
}

Qt::ItemFlags HistoryPageModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool HistoryPageModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !exhausted_;
}

void HistoryPageModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    auto page = store_->newestBefore(oldestLoaded_, pageSize_);
    // A short page means nothing older is left. If the last page is exactly full, one more fetch
    // comes back empty and ends it.
    if (page.size() < static_cast<std::size_t>(pageSize_))
        exhausted_ = true;
    if (page.empty())
        return;
    oldestLoaded_ = page.back().id;
    const int first = rowCount();
    // Qt takes the last row inclusively: 50 rows added to 200 are announced as 200 to 249.
    beginInsertRows({}, first, first + static_cast<int>(page.size()) - 1);
    for (HistoryRow& r : page)
        rows_.push_back(std::move(r));
    endInsertRows();
}

} // namespace tw::history
