// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarketsPage.h"

#include "LiquidationParser.h"
#include "NumberFormat.h"
#include "UsdAmount.h"
#include "VenueList.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace tw {

namespace {

// Used only for a venue id that makeAdapter() does not know; the others bring their own default.
constexpr qint64 OtherVenueThresholdUsd = 1000000;

QString text(std::string_view view) {
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

QString venueName(const QString& venue) {
    const auto adapter = venues::makeAdapter(venue.toStdString());
    return adapter ? text(adapter->name()) : venue;
}

// Builds a parser only to see whether the venue has one, and drops it at once.
bool hasLiquidations(const QString& venue) {
    return venues::makeLiquidationParser(venue.toStdString(), {}) != nullptr;
}

UsdAmountReading reading(const QTableWidgetItem* item) {
    return readUsdAmount(item->text().toStdString());
}

// The amount as typed, or the one it had when the text does not read.
qint64 typedUsd(const QTableWidgetItem* item, qint64 otherwise) {
    return reading(item).usd.value_or(otherwise);
}

// A threshold cell's text is read: its tooltip says what it was read as.
bool isAmountCell(const QTableWidgetItem* item) {
    // The editable flag leaves out the "none" cell of a venue without liquidations, which sits in
    // the same column but holds no amount.
    return (item->column() == MarketsPage::ThresholdColumn ||
            item->column() == MarketsPage::LiquidationColumn) &&
           (item->flags() & Qt::ItemIsEditable);
}

QTableWidgetItem* fixedItem(const QString& caption) {
    auto* item = new QTableWidgetItem(caption);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

qint64 defaultThresholdUsd(QStringView venue) {
    // The venue's adapter knows it.
    const auto adapter = venues::makeAdapter(venue.toString().toStdString());
    return adapter ? adapter->defaultThresholdUsd() : OtherVenueThresholdUsd;
}

// Followed markets come first, in their order and switched on; a liquidation line counts where
// venue and symbol both match, and the last of several matches wins. Then a listed venue still
// without a row gets one, off, with its default symbol, so that it can be switched on. Two
// followed symbols of one venue thus give two rows that are on, plus one that is off for each
// other listed venue.
std::vector<MarketRow> marketRows(const std::vector<MarketConfig>& followed,
                                  const std::vector<MarketConfig>& liquidations) {
    std::vector<MarketRow> rows;
    for (const MarketConfig& market : followed) {
        rows.push_back({market.venue, market.symbol, true, market.thresholdUsd});
        for (const MarketConfig& line : liquidations)
            if (line.venue == market.venue && line.symbol == market.symbol)
                rows.back().liquidationUsd = line.thresholdUsd;
    }
    for (const venues::VenueEntry& entry : venues::venueList()) {
        const QString venue = text(entry.id);
        if (std::any_of(rows.begin(), rows.end(),
                        [&](const MarketRow& r) { return r.venue == venue; }))
            continue;
        rows.push_back({venue, QString::fromStdString(entry.make()->defaultSymbol()), false,
                        defaultThresholdUsd(venue)});
    }
    return rows;
}

// Edits run from the table to the reading line: itemChanged on an amount cell leads to
// showReading(), which says how the text was read or what does not read. Nothing is stored on the
// way; the table itself holds the edits until rows() collects them. The six columns and their
// labels have to agree with the column constants used below.
MarketsPage::MarketsPage(QWidget* parent)
    : QWidget(parent), table_(new QTableWidget(0, 6, this)),
      note_(new QLabel(QStringLiteral("Saved changes apply at once; BitMEX switched on or off "
                                      "and liquidations follow at the next start."),
                       this)),
      add_(new QPushButton(QStringLiteral("Add market"), this)),
      save_(new QPushButton(QStringLiteral("Save"), this)),
      back_(new QPushButton(QStringLiteral("Back"), this)) {
    setObjectName(QStringLiteral("TabMarkets"));
    table_->setObjectName(QStringLiteral("tblMarkets"));
    table_->setAccessibleName(QStringLiteral("Markets"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Venue"), QStringLiteral("Symbol"),
                                       QStringLiteral("On"), QStringLiteral("Threshold (USD)"),
                                       QStringLiteral("Liquidations (USD)"),
                                       QStringLiteral("State")});
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    add_->setObjectName(QStringLiteral("btnAddMarket"));
    save_->setObjectName(QStringLiteral("btnMarketsSave"));
    back_->setObjectName(QStringLiteral("btnMarketsBack"));
    note_->setObjectName(QStringLiteral("lblMarketsNote"));
    note_->setWordWrap(true); // the page must not widen the window

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add_);
    buttons->addWidget(note_, 1);
    buttons->addWidget(back_);
    buttons->addWidget(save_);
    auto* column = new QVBoxLayout(this);
    column->addWidget(table_, 1);
    column->addLayout(buttons);
    reading_ = new QLabel(this);
    reading_->setObjectName(QStringLiteral("lblMarketsReading"));
    reading_->setWordWrap(true);
    reading_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    reading_->hide(); // the page looks as before until an amount is edited
    column->insertWidget(1, reading_);
    connect(add_, &QPushButton::clicked, this, [this] { addMarket(); });
    // itemChanged also comes for check marks, tooltips and cells set by code, so ticking a
    // liquidation cell has it read again.
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (isAmountCell(item))
            showReading(item);
    });
}

// Both cells must exist, which is why addRow() sets venue and symbol before the amounts: setting
// an amount already leads here through itemChanged.
QString MarketsPage::rowName(int row) const {
    const QString symbol = table_->item(row, SymbolColumn)->text().trimmed();
    const QString venue = table_->item(row, VenueColumn)->text();
    return symbol.isEmpty() ? venue : venue + QLatin1Char(' ') + symbol;
}

void MarketsPage::showReading(QTableWidgetItem* item) {
    const UsdAmountReading read = reading(item);
    const QString what = item->column() == ThresholdColumn ? QStringLiteral("threshold")
                                                           : QStringLiteral("liquidations from");
    const QString said =
        read.usd ? QStringLiteral("%1 %2: reads as %3")
                       .arg(rowName(item->row()), what, formatUsd(static_cast<double>(*read.usd)))
                 : QStringLiteral("%1 %2: %3")
                       .arg(rowName(item->row()), what, QString::fromStdString(read.problem));
    // The tooltip is item data, so setting it raises itemChanged and runs this method once more
    // inside the call. That run sets the same text, which counts as no change, and the chain ends.
    item->setToolTip(said);
    const QString problems = unreadAmounts();
    // Problems in the table take the line before a good reading: after one cell is corrected, the
    // line goes on listing the others.
    reading_->setText(problems.isEmpty() ? said : problems);
    reading_->show();
}

// Looks only at amounts that rows() would use: rows without a symbol are dropped there and an
// unticked liquidation amount is ignored, so bad text in those is not reported. An empty result
// means that the rest reads.
QString MarketsPage::unreadAmounts() const {
    QStringList problems;
    for (int r = 0; r < table_->rowCount(); ++r) {
        if (table_->item(r, SymbolColumn)->text().trimmed().isEmpty())
            continue;
        for (const int c : {int(ThresholdColumn), int(LiquidationColumn)}) {
            const QTableWidgetItem* item = table_->item(r, c);
            // The liquidation cell may still be null: addRow() sets the threshold first, and its
            // itemChanged leads here before the next cell exists.
            if (!item || !isAmountCell(item) ||
                (c == LiquidationColumn && item->checkState() != Qt::Checked))
                continue;
            const UsdAmountReading read = reading(item);
            if (!read.usd)
                problems << QStringLiteral("%1 %2: %3")
                                .arg(rowName(r),
                                     c == ThresholdColumn ? QStringLiteral("threshold")
                                                          : QStringLiteral("liquidations from"),
                                     QString::fromStdString(read.problem));
        }
    }
    return problems.join(QLatin1Char('\n'));
}

void MarketsPage::refuseSave() {
    reading_->setText(QStringLiteral("Not saved: ") + unreadAmounts());
    reading_->show();
}

void MarketsPage::setRows(const std::vector<MarketRow>& rows) {
    loaded_ = rows;
    table_->setRowCount(0);
    for (const MarketRow& row : rows)
        addRow(row);
    // Filling the cells raised itemChanged and put readings on the line, so it is cleared only
    // after the last row.
    reading_->clear();
    reading_->hide();
}

void MarketsPage::addRow(const MarketRow& row) {
    const int r = table_->rowCount();
    table_->insertRow(r);
    auto* venue = fixedItem(venueName(row.venue));
    // The cell shows the venue's display name; the id goes along as user data, and rows(),
    // addMarket() and setState() work with that.
    venue->setData(Qt::UserRole, row.venue);
    table_->setItem(r, VenueColumn, venue);
    table_->setItem(r, SymbolColumn, new QTableWidgetItem(row.symbol));
    auto* on = new QTableWidgetItem;
    on->setFlags((on->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    on->setCheckState(row.on ? Qt::Checked : Qt::Unchecked);
    table_->setItem(r, OnColumn, on);
    auto* threshold = new QTableWidgetItem(QString::number(row.thresholdUsd));
    // The number stays as user data while the text is edited. If 250000 is overtyped with
    // something that does not read, rows() still returns 250000.
    threshold->setData(Qt::UserRole, row.thresholdUsd);
    threshold->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table_->setItem(r, ThresholdColumn, threshold);
    // Checked: liquidations from the amount up; a venue without the channel has none.
    auto* liquidation = new QTableWidgetItem;
    if (hasLiquidations(row.venue)) {
        // A market without liquidations gets the suggested amount filled in but unticked, so one
        // click switches it on with a usable value.
        const qint64 usd = row.liquidationUsd > 0 ? row.liquidationUsd : SuggestedLiquidationUsd;
        liquidation->setText(QString::number(usd));
        liquidation->setData(Qt::UserRole, usd);
        liquidation->setFlags(liquidation->flags() | Qt::ItemIsUserCheckable);
        liquidation->setCheckState(row.liquidationUsd > 0 ? Qt::Checked : Qt::Unchecked);
        liquidation->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    } else {
        liquidation->setText(QStringLiteral("none"));
        // No check state is set on this cell, so it counts as unchecked and rows() never tries to
        // read "none" as an amount.
        liquidation->setFlags(liquidation->flags() &
                              ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
    }
    table_->setItem(r, LiquidationColumn, liquidation);
    table_->setItem(r, StateColumn,
                    fixedItem(row.on ? QStringLiteral("not connected") : QStringLiteral("off")));
}

void MarketsPage::addMarket() {
    // With no current cell currentRow() is -1, and the first row lends its venue; an empty table
    // has none to lend, so nothing is added.
    const int selected = std::max(table_->currentRow(), 0);
    if (table_->rowCount() == 0)
        return;
    const QString venue = table_->item(selected, VenueColumn)->data(Qt::UserRole).toString();
    // The new row is on but has no symbol, and rows() leaves it out until one is typed; the cursor
    // therefore goes to that cell.
    addRow({venue, QString(), true, defaultThresholdUsd(venue)});
    table_->setCurrentCell(table_->rowCount() - 1, SymbolColumn);
}

// An amount that does not read comes back as the value its cell was filled with, without a sign to
// the caller; unreadAmounts() is what tells. With the liquidation cell unticked, the amount keeps
// MarketRow's own default.
std::vector<MarketRow> MarketsPage::rows() const {
    std::vector<MarketRow> out;
    for (int r = 0; r < table_->rowCount(); ++r) {
        MarketRow row;
        row.venue = table_->item(r, VenueColumn)->data(Qt::UserRole).toString();
        row.symbol = table_->item(r, SymbolColumn)->text().trimmed();
        row.on = table_->item(r, OnColumn)->checkState() == Qt::Checked;
        const QTableWidgetItem* threshold = table_->item(r, ThresholdColumn);
        row.thresholdUsd = typedUsd(threshold, threshold->data(Qt::UserRole).toLongLong());
        const QTableWidgetItem* liquidation = table_->item(r, LiquidationColumn);
        if (liquidation->checkState() == Qt::Checked)
            row.liquidationUsd =
                typedUsd(liquidation, liquidation->data(Qt::UserRole).toLongLong());
        if (!row.symbol.isEmpty())
            out.push_back(row);
    }
    return out;
}

// venue is the id, not the displayed name. A venue can have several rows, and the state goes to
// those of them that were on when loaded.
void MarketsPage::setState(const QString& venue, const QString& state) {
    for (int r = 0; r < table_->rowCount(); ++r) {
        if (table_->item(r, VenueColumn)->data(Qt::UserRole).toString() != venue)
            continue;
        // Positions in loaded_ match the table because setRows() adds in order and addMarket()
        // only appends. With three rows loaded, row 3 is a later addition and shows "off" until
        // setRows() runs again. The check box is not asked, so a fresh tick does not change the
        // state shown.
        const bool on =
            r < static_cast<int>(loaded_.size()) && loaded_[static_cast<std::size_t>(r)].on;
        QTableWidgetItem* item = table_->item(r, StateColumn);
        const QString shown = on ? state : QStringLiteral("off");
        if (item->text() != shown)
            item->setText(shown);
    }
}

} // namespace tw
