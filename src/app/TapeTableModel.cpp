// SPDX-License-Identifier: GPL-3.0-or-later
#include "TapeTableModel.h"

#include "ColorResolver.h"
#include "JournalLine.h"
#include "UsdText.h"
#include "VenueList.h"
#include "WhaleTape.h"

#include <QColor>
#include <QDateTime>

namespace tw {

namespace {

QString venueName(const std::string& venue) {
    const auto adapter = venues::makeAdapter(venue);
    if (!adapter)
        return QString::fromStdString(venue);
    const std::string_view name = adapter->name();
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

TapeTableModel::TapeTableModel(const radar::WhaleTape& tape, QObject* parent)
    : QAbstractTableModel(parent), tape_(tape) {
    refresh();
}

bool TapeTableModel::refresh() {
    const int count = static_cast<int>(tape_.shownCount());
    if (tape_.revision() == revision_ && rows_ == count)
        return false;
    revision_ = tape_.revision();
    const radar::TapeRow* top = count > 0 ? &tape_.shown(0) : nullptr;
    // Where the last refresh's newest row is now: the rows above it are new.
    int added = -1;
    if (tape_.layoutRevision() == layoutRevision_ && top_)
        for (int i = 0; i < count; ++i)
            if (&tape_.shown(static_cast<std::size_t>(i)) == top_) {
                added = i;
                break;
            }
    if (tape_.layoutRevision() == layoutRevision_ && !top_ && rows_ == 0)
        added = count;
    top_ = top;
    if (added < 0) {
        beginResetModel();
        layoutRevision_ = tape_.layoutRevision();
        rows_ = count;
        endResetModel();
        return true;
    }
    if (added > 0) {
        beginInsertRows({}, 0, added - 1);
        rows_ += added;
        endInsertRows();
    }
    if (rows_ > count) {
        beginRemoveRows({}, count, rows_ - 1);
        rows_ = count;
        endRemoveRows();
    }
    return true;
}

int TapeTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TapeTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString TapeTableModel::cellText(const radar::TapeRow& row, int column) {
    const bool liquidation = row.kind == radar::TapeRow::Kind::Liquidation;
    const bool buy = row.side == TakerSide::Buy;
    switch (column) {
    case Time:
        return QDateTime::fromMSecsSinceEpoch(row.receivedMs)
            .toString(QStringLiteral("HH:mm:ss.zzz"));
    case Venue:
        return venueName(row.venue);
    case Market:
        return QString::fromStdString(row.symbol);
    case Side:
        if (liquidation) // the position closed by force, as the liquidation rows say it
            return buy ? QStringLiteral("Short liquidated") : QStringLiteral("Long liquidated");
        return buy ? QStringLiteral("Buy") : QStringLiteral("Sell");
    case Usd:
        return QString::fromStdString(radar::compactUsd(row.usd));
    case Price:
        return journalPrice(row.price);
    case Fills:
        return liquidation ? QString() : QString::number(row.fills);
    case Tier:
        return QString::fromStdString(radar::SizeTiers::label(row.tier));
    default:
        return {};
    }
}

QVariant TapeTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_ ||
        static_cast<std::size_t>(index.row()) >= tape_.shownCount())
        return {};
    const radar::TapeRow& row = tape_.shown(static_cast<std::size_t>(index.row()));
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return cellText(row, index.column());
    case Qt::ToolTipRole:
        if (index.column() == Usd)
            return QStringLiteral("%1 USD").arg(QString::number(row.usd, 'f', 0));
        if (index.column() == Time)
            return QDateTime::fromMSecsSinceEpoch(row.receivedMs).toString(Qt::ISODateWithMs);
        return {};
    case Qt::BackgroundRole:
        if (index.column() == Side)
            return toQColor(row.side == TakerSide::Buy ? clBuyers : clSellers);
        return {};
    case Qt::ForegroundRole:
        if (index.column() == Side)
            return QColor(Qt::black); // readable on either side's colour
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() >= Usd)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant TapeTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QStringList names{QStringLiteral("Time"),   QStringLiteral("Venue"),
                                   QStringLiteral("Market"), QStringLiteral("Side"),
                                   QStringLiteral("USD"),    QStringLiteral("Price"),
                                   QStringLiteral("Fills"),  QStringLiteral("Tier")};
    return names.value(section);
}

QString TapeTableModel::rowText(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= tape_.shownCount())
        return {};
    const radar::TapeRow& r = tape_.shown(static_cast<std::size_t>(row));
    QStringList cells;
    for (int c = 0; c < ColumnCount; ++c)
        cells << cellText(r, c);
    return cells.join(u'\t');
}

} // namespace tw
