// SPDX-License-Identifier: GPL-3.0-or-later
#include "EventListModel.h"

#include <algorithm>
#include <array>

namespace tw {

// Holds the rows of a table view in a deque: new events are pushed at the front, and pages of
// stored history are appended at the back as the view asks for more. A row gets its cascade or
// window tag in a second call just after insertion, and later updates find it by scanning from the
// top for that tag. Changes to the number of rows or columns sit between the matching begin and
// end calls, which attached views need to stay in step.
void EventListModel::insertTop(QString caption, QStringList subItems) {
    // The cut is permanent: a fifth text given while the market column is hidden is not kept, so
    // that row's market cell stays blank if the column is shown later.
    if (subItems.size() > maxSubItems())
        subItems.resize(maxSubItems());
    beginInsertRows({}, 0, 0);
    EventRow row;
    row.caption = std::move(caption);
    row.subItems = std::move(subItems);
    rows_.push_front(std::move(row));
    endInsertRows();
}

// Has to follow insertTop before another row goes in, since it marks whatever row is first. No
// dataChanged is needed, as data() does not expose the tag.
void EventListModel::tagTopRowCascade(std::uint64_t cascadeId) {
    if (!rows_.empty())
        rows_.front().cascadeId = cascadeId;
}

// Returns false when no row among those searched carries the id. Untagged rows hold 0, so a real
// id must differ from 0.
bool EventListModel::updateCascadeRow(std::uint64_t cascadeId, QStringList subItems) {
    // A cascade lasts seconds: its row is near the top, unless a flood of
    // other rows pushed it far down, where updating it no longer matters.
    constexpr std::size_t Searched = 1000;
    for (std::size_t i = 0; i < std::min(Searched, rows_.size()); ++i) {
        if (rows_[i].cascadeId != cascadeId)
            continue;
        if (subItems.size() > maxSubItems())
            subItems.resize(maxSubItems());
        rows_[i].subItems = std::move(subItems);
        const int at = static_cast<int>(i);
        emit dataChanged(index(at, 0), index(at, columnCount() - 1));
        return true;
    }
    return false;
}

void EventListModel::tagTopRow(std::int64_t windowMs) {
    if (!rows_.empty())
        rows_.front().windowMs = windowMs;
}

void EventListModel::setWindowToolTip(std::int64_t windowMs, const QString& toolTip) {
    // Summaries are written at the top; the one asked for is near it.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].windowMs != windowMs)
            continue;
        rows_[i].toolTip = toolTip;
        const int r = static_cast<int>(i);
        emit dataChanged(index(r, 0), index(r, columnCount() - 1), {Qt::ToolTipRole});
        return;
    }
}

std::int64_t EventListModel::windowAt(int index) const {
    return index >= 0 && index < count() ? rows_[static_cast<std::size_t>(index)].windowMs : 0;
}

// The history source goes too, before the reset ends, so a view reacting to the reset cannot pull
// old rows into the emptied list. setOlderRows must be called again to resume paging.
void EventListModel::clear() {
    beginResetModel();
    rows_.clear();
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
    if (!index.isValid())
        return {};
    const EventRow& r = row(index.row());
    if (role == Qt::ToolTipRole)
        return r.toolTip.isEmpty() ? QVariant() : QVariant(r.toolTip);
    if (role != Qt::DisplayRole)
        return {};
    if (index.column() == 0)
        return r.caption;
    // Column 0 is the caption, so column 5 reads sub-item 4; a row with just four texts gives an
    // empty string there.
    const int sub = index.column() - 1;
    return sub < r.subItems.size() ? r.subItems.at(sub) : QString();
}

QVariant EventListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const std::array<QString, ColumnCount + 1> headers{
        QStringLiteral("Event time"),       QStringLiteral("Round time"),
        QStringLiteral("Contracts bought"), QStringLiteral("Contracts sold"),
        QStringLiteral("Sentiment"),        QStringLiteral("Market")};
    // Bounding by columnCount() hides "Market" while its column is off and keeps the lookup within
    // the six headers.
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
    // A short page means the source has run dry. Dropping it makes canFetchMore false and stops
    // the view from asking again.
    if (page.size() < static_cast<std::size_t>(PageSize))
        olderRows_ = {}; // the oldest row is in
    if (page.empty())
        return;
    // The range is inclusive: with 350 rows and a page of 200, rows 350 to 549 are announced.
    const int first = count();
    beginInsertRows({}, first, first + static_cast<int>(page.size()) - 1);
    for (EventRow& r : page) {
        if (r.subItems.size() > maxSubItems())
            r.subItems.resize(maxSubItems());
        rows_.push_back(std::move(r));
    }
    endInsertRows();
}

} // namespace tw
