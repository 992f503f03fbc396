// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The "Markets" page of the preferences: a table of venue, symbol, on/off,
// whale threshold in USD, liquidations (on/off and their threshold) and the
// live state of the venue's connection. What
// it saves is put in use at once, but for BitMEX's on/off (its connection
// belongs to the Connect button), which waits for the next start.

#include "AppConfig.h"

#include <QWidget>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace tw {

struct MarketRow {
    QString venue; // the venue's id
    QString symbol;
    bool on = false;
    qint64 thresholdUsd = 0;
    qint64 liquidationUsd = 0; // liquidations shown from this USD up; 0: off
    friend bool operator==(const MarketRow&, const MarketRow&) = default;
};

// The followed markets first (with their [liquidations] thresholds), then one
// switched-off row with the default symbol and threshold for every venue
// that has none.
std::vector<MarketRow> marketRows(const std::vector<MarketConfig>& followed,
                                  const std::vector<MarketConfig>& liquidations = {});
// The threshold a venue's market starts with when it is switched on.
qint64 defaultThresholdUsd(QStringView venue);

class MarketsPage final : public QWidget {
public:
    enum Column {
        VenueColumn,
        SymbolColumn,
        OnColumn,
        ThresholdColumn,
        LiquidationColumn,
        StateColumn
    };

    explicit MarketsPage(QWidget* parent = nullptr);

    void setRows(const std::vector<MarketRow>& rows);
    // The rows as edited; a row without a symbol is left out, a threshold
    // that does not read (readUsdAmount) keeps the one it had (liquidations switched
    // on without one: the suggested threshold).
    std::vector<MarketRow> rows() const;
    // One line per amount of a row with a symbol that does not read (which
    // row, which column, why); empty when every row reads and Save may write.
    QString unreadAmounts() const;
    // Save was refused: says so beside the rows that do not read.
    void refuseSave();
    // The live state of the venue's connection, in every row of that venue.
    void setState(const QString& venue, const QString& state);

    QTableWidget* table() const { return table_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* backButton() const { return back_; }

private:
    void addRow(const MarketRow& row);
    void addMarket(); // another market of the selected row's venue
    QString rowName(int row) const;
    // What an edited amount was read as, or why it was not (tooltip and label).
    void showReading(QTableWidgetItem* item);

    QTableWidget* table_;
    QLabel* note_;
    QLabel* reading_; // what the last edited amount reads as
    QPushButton* add_;
    QPushButton* save_;
    QPushButton* back_;
    std::vector<MarketRow> loaded_;
};

} // namespace tw
