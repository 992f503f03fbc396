// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The whale tape as a table for a view: one row per row the tape shows,
// newest first. It follows the tape on refresh(), at the display's pace,
// never per order. No widgets.

#include <QAbstractTableModel>
#include <cstdint>

namespace tw {

namespace radar {
class WhaleTape;
struct TapeRow;
} // namespace radar

class TapeTableModel final : public QAbstractTableModel {
public:
    enum Column { Time, Venue, Market, Side, Usd, Price, Fills, Tier, ColumnCount };

    explicit TapeTableModel(const radar::WhaleTape& tape, QObject* parent = nullptr);

    // Takes the tape's rows when they changed since the last call; true then.
    // New rows are inserted at the top and the oldest removed at the bottom,
    // so a selected row stays selected; a new filter resets the table.
    bool refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The row's cells as the table shows them, tab-separated: what "Copy row" copies.
    QString rowText(int row) const;
    static QString cellText(const radar::TapeRow& row, int column);

private:
    const radar::WhaleTape& tape_;
    std::uint64_t revision_ = 0;
    std::uint64_t layoutRevision_ = 0;
    const radar::TapeRow* top_ = nullptr; // the newest row shown at the last refresh
    int rows_ = 0;
};

} // namespace tw
