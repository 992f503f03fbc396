/*
 * Holds event rows newest first and serves them to Qt views as a flat table, with the caption in
 * column 0 and the sub-items after it. New rows enter at the front through insertTop, while older
 * ones are appended a page at a time when a view asks through canFetchMore and fetchMore. The
 * pages come from a callback that is dropped once it runs short. Row changes sit between Qt's
 * begin and end calls, which attached views need to keep their indexes right.
 */
#include "EventListModel.h"

#include <array>

namespace tw {

void EventListModel::insertTop(QString caption, QStringList subItems) {
    if (subItems.size() > maxSubItems())
        subItems.resize(maxSubItems());
    beginInsertRows({}, 0, 0);
    rows_.push_front({std::move(caption), std::move(subItems)});
    endInsertRows();
}

void EventListModel::clear() {
    beginResetModel();
    rows_.clear();
    // The source of older rows goes too, so a view cannot page old rows back into the cleared list
    // until setOlderRows is called again.
    olderRows_ = {};
    endResetModel();
}

int EventListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

int EventListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount + (marketColumn_ ? 1 : 0);
}

QVariant EventListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const EventRow& r = row(index.row());
    if (index.column() == 0)
        return r.caption;
    const int sub = index.column() - 1;
    // A row may carry fewer sub-items than there are columns; its missing cells read as empty
    // text.
    return sub < r.subItems.size() ? r.subItems.at(sub) : QString();
}

QVariant EventListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const std::array<QString, ColumnCount + 1> headers{
        QStringLiteral("Event time"),       QStringLiteral("Round time"),
        QStringLiteral("Contracts bought"), QStringLiteral("Contracts sold"),
        QStringLiteral("Sentiment"),        QStringLiteral("Market")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount())
        return {};
    return headers.at(static_cast<std::size_t>(section));
}

Qt::ItemFlags EventListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void EventListModel::setMarketColumn(bool shown) {
    if (shown == marketColumn_)
        return;
    beginResetModel();
    marketColumn_ = shown;
    endResetModel();
}

void EventListModel::setOlderRows(OlderRows olderRows) {
    olderRows_ = std::move(olderRows);
}

bool EventListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && olderRows_;
}

void EventListModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    std::vector<EventRow> page = olderRows_(PageSize);
    // A short page ends the paging, because canFetchMore turns false with the callback gone. This
    // comes before the empty check so that an empty page ends it as well.
    if (page.size() < static_cast<std::size_t>(PageSize))
        olderRows_ = {}; // the oldest row is in
    if (page.empty())
        return;
    const int first = count();
    // The last index is inclusive: with 40 rows held and a page of 25, the new rows are 40 to 64.
    beginInsertRows({}, first, first + static_cast<int>(page.size()) - 1);
    for (EventRow& r : page) {
        if (r.subItems.size() > maxSubItems())
            r.subItems.resize(maxSubItems());
        rows_.push_back(std::move(r));
    }
    endInsertRows();
}

} // namespace tw
