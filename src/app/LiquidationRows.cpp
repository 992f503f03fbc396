/*
 * Shows each liquidation cascade as one row that changes as the cascade grows. The start adds the
 * row through the store, remembers its history id and sends the alerts; growth rewrites the same
 * row in the list and in the history, without a new alert.
 */
#include "LiquidationRows.h"

#include "EventListModel.h"
#include "NumberFormat.h"
#include "WhaleAnalytics.h"

namespace tw {

namespace {

// Cascades open at once: a few markets times two sides.
constexpr std::size_t KeptCascades = 32;

} // namespace

LiquidationRows::LiquidationRows(RowStore store, EventListModel& model, WhaleAnalytics& alerts,
                                 bool marketColumn)
    : store_(std::move(store)), model_(model), alerts_(alerts), marketColumn_(marketColumn) {}

QStringList LiquidationRows::rowTexts(const LiquidationCascade& cascade, const QString& market,
                                      bool marketColumn) {
    QStringList texts{cascadeText(cascade), formatUsd(cascade.usd), formatN(cascade.lastPrice)};
    // The empty text fills the column between the price and the market.
    if (marketColumn)
        texts << QString() << market;
    return texts;
}

void LiquidationRows::liquidationRowStarted(const LiquidationCascade& cascade,
                                            const QString& market) {
    const qint64 keptId = store_.addRow(rowTexts(cascade, market, marketColumn_), cascade.id);
    // The oldest goes first: a 33rd cascade drops the first one, whose later growth still reaches
    // the list but no longer the history.
    if (kept_.size() >= KeptCascades)
        kept_.erase(kept_.begin());
    kept_.emplace_back(cascade.id, keptId);
    alerts_.playLiquidationAlert(market + u' ' + liquidatedText(cascade.side) + u' ' +
                                 formatUsd(cascade.usd));
    alerts_.forwardLiquidation(marketColumn_ ? market : QString(),
                               cascade.side == LiquidatedSide::Long ? QStringLiteral("Long")
                                                                    : QStringLiteral("Short"),
                               cascade.usd);
}

void LiquidationRows::liquidationRowGrew(const LiquidationCascade& cascade, const QString& market) {
    const QStringList texts = rowTexts(cascade, market, marketColumn_);
    model_.updateCascadeRow(cascade.id, texts);
    // An id of 0 means the history did not keep the row, so there is nothing to replace.
    for (const auto& [id, keptId] : kept_)
        if (id == cascade.id && keptId > 0)
            store_.replaceKept(keptId, texts);
}

} // namespace tw
