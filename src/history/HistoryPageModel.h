#pragma once

#include "HistoryRow.h"

#include <QAbstractTableModel>
#include <deque>

namespace tw::history {

class HistoryStore;

// The stored history as the event list shows it, newest first, read from the
// store a page at a time as the view scrolls, so that opening costs the same
// with a million stored rows as with none. Rows added while running go on
// top and do not disturb the paging of older ones.
class HistoryPageModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int ColumnCount = 5;
    static constexpr int DefaultPageSize = 200;

    explicit HistoryPageModel(HistoryStore* store, QObject* parent = nullptr);

    void setPageSize(int rows) { pageSize_ = std::max(1, rows); }
    // Drops the loaded rows and starts again from the newest stored row.
    void reload();
    // A row that has just been stored (or could not be), on top.
    void prependRow(HistoryRow row);
    // Empties the view; the store is cleared by its owner.
    void clear();

    const HistoryRow& row(int index) const { return rows_.at(static_cast<std::size_t>(index)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    HistoryStore* store_;
    std::deque<HistoryRow> rows_;
    qint64 oldestLoaded_; // keyset cursor into the store
    bool exhausted_ = false;
    int pageSize_ = DefaultPageSize;
};

} // namespace tw::history
