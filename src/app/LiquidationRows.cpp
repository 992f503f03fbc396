#include "LiquidationRows.h"

#include "EventListModel.h"
#include "NumberFormat.h"
#include "WhaleAnalytics.h"

namespace tw {

LiquidationRows::LiquidationRows(std::function<void(const QStringList&)> addRow,
                                 EventListModel& model, WhaleAnalytics& alerts, bool marketColumn)
    : addRow_(std::move(addRow)), model_(model), alerts_(alerts), marketColumn_(marketColumn) {}

QStringList LiquidationRows::rowTexts(const LiquidationCascade& cascade, const QString& market,
                                      bool marketColumn) {
    QStringList texts{cascadeText(cascade), formatUsd(cascade.usd), formatN(cascade.lastPrice)};
    if (marketColumn)
        texts << QString() << market;
    return texts;
}

void LiquidationRows::liquidationRowStarted(const LiquidationCascade& cascade,
                                            const QString& market) {
    addRow_(rowTexts(cascade, market, marketColumn_));
    model_.tagTopRowCascade(cascade.id);
    alerts_.playLiquidationAlert(market + u' ' + liquidatedText(cascade.side) + u' ' +
                                 formatUsd(cascade.usd));
}

void LiquidationRows::liquidationRowGrew(const LiquidationCascade& cascade, const QString& market) {
    model_.updateCascadeRow(cascade.id, rowTexts(cascade, market, marketColumn_));
}

} // namespace tw
