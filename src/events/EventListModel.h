// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace tw {

struct EventRow {
    QString caption;
    QStringList subItems;        // up to four in column order, and the market fifth
    std::int64_t windowMs = 0;   // a summary row: the open time of its whale window
    QString toolTip;             // a summary row: its price context
    std::uint64_t cascadeId = 0; // a liquidation row: the cascade it counts
};

// The event list: newest row first, constant-time insertion at the top,
// no length limit, read-only.
class EventListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int ColumnCount = 5;
    // "Market", the extra last column, shown when several markets are followed.
    static constexpr int MarketColumn = 5;
    static constexpr int MaxSubItems = 4;

    using QAbstractTableModel::QAbstractTableModel;

    void insertTop(QString caption, QStringList subItems);
    void clear();
    // Rows older than the oldest shown, at most `limit`, newest first; fetched
    // as the view scrolls towards the end (stored history).
    using OlderRows = std::function<std::vector<EventRow>(int limit)>;
    static constexpr int PageSize = 200;
    void setOlderRows(OlderRows olderRows);

    void setMarketColumn(bool shown);
    bool marketColumn() const { return marketColumn_; }
    // Four, and the market fifth while its column shows.
    int maxSubItems() const { return MaxSubItems + (marketColumn_ ? 1 : 0); }

    // The top row is the summary of the whale window opened at windowMs.
    void tagTopRow(std::int64_t windowMs);
    // A liquidation cascade's row: tagged when inserted, its texts replaced
    // as the cascade grows (while it is among the newest rows).
    void tagTopRowCascade(std::uint64_t cascadeId);
    bool updateCascadeRow(std::uint64_t cascadeId, QStringList subItems);
    // The tooltip of the summary row of that window, when it is in the list.
    void setWindowToolTip(std::int64_t windowMs, const QString& toolTip);
    // The whale window a row tells of; 0 for other rows.
    std::int64_t windowAt(int index) const;

    int count() const { return static_cast<int>(rows_.size()); }
    const EventRow& row(int index) const { return rows_.at(static_cast<std::size_t>(index)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    std::deque<EventRow> rows_;
    OlderRows olderRows_;
    bool marketColumn_ = false;
};

} // namespace tw
