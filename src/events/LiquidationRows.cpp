// SPDX-License-Identifier: GPL-3.0-or-later
#include "LiquidationRows.h"

#include "EventListModel.h"
#include "NumberFormat.h"
#include "WhaleAnalytics.h"

#include <algorithm>

namespace tw {

namespace {

// Cascades open at once: a few markets times two sides.
constexpr std::size_t KeptCascades = 32;

} // namespace

// Shows each liquidation cascade as one row and keeps that row current in both the list and the
// history. A start adds the row, plays the alert and forwards a first message; growth rewrites the
// row's texts and notes the time. One single-shot timer then watches the grown cascades and
// forwards the final totals of those that have gone quiet.
LiquidationRows::LiquidationRows(RowStore store, EventListModel& model, WhaleAnalytics& alerts,
                                 bool marketColumn)
    : store_(std::move(store)), model_(model), alerts_(alerts), marketColumn_(marketColumn) {
    clock_.start();
    ended_.setSingleShot(true);
    QObject::connect(&ended_, &QTimer::timeout, &ended_, [this] { endQuietCascades(); });
}

namespace {

QString sideWord(LiquidatedSide side) {
    return side == LiquidatedSide::Long ? QStringLiteral("Long") : QStringLiteral("Short");
}

} // namespace

QStringList LiquidationRows::rowTexts(const LiquidationCascade& cascade, const QString& market,
                                      bool marketColumn) {
    // The blank text fills the sentiment column, so that the market lands in the fifth sub-item.
    QStringList texts{cascadeText(cascade), formatUsd(cascade.usd), formatN(cascade.lastPrice)};
    if (marketColumn)
        texts << QString() << market;
    return texts;
}

// A forwarded line is read without the window: it always names the market,
// by its symbol when it is the only one.
QString LiquidationRows::forwardedName(const LiquidationCascade& cascade,
                                       const QString& market) const {
    return marketColumn_ ? market : QString::fromStdString(cascade.symbol);
}

void LiquidationRows::liquidationRowStarted(const LiquidationCascade& cascade,
                                            const QString& market) {
    const qint64 keptId = store_.addRow(rowTexts(cascade, market, marketColumn_), cascade.id);
    // Entries are in order of arrival, so the first is the oldest. Once 32 newer cascades have
    // started, a cascade's history row no longer follows its growth.
    if (kept_.size() >= KeptCascades)
        kept_.erase(kept_.begin());
    kept_.emplace_back(cascade.id, keptId);
    alerts_.playLiquidationAlert(market + u' ' + liquidatedText(cascade.side) + u' ' +
                                 formatUsd(cascade.usd));
    alerts_.forwardLiquidation(forwardedName(cascade, market), sideWord(cascade.side), cascade.usd);
}

void LiquidationRows::liquidationRowGrew(const LiquidationCascade& cascade, const QString& market) {
    const QStringList texts = rowTexts(cascade, market, marketColumn_);
    // The list may no longer find the row near its top; the history copy below is updated
    // regardless.
    model_.updateCascadeRow(cascade.id, texts);
    for (const auto& [id, keptId] : kept_)
        if (id == cascade.id && keptId > 0)
            store_.replaceKept(keptId, texts);
    auto it = std::find_if(growing_.begin(), growing_.end(),
                           [&](const Growing& g) { return g.cascade.id == cascade.id; });
    // A cascade enters growing_ on its first growth, so one that stays at a single order gets no
    // closing message.
    if (it == growing_.end()) {
        if (growing_.size() >= KeptCascades) // never more than a handful end together
            growing_.erase(growing_.begin());
        it = growing_.insert(growing_.end(), Growing{cascade, market, 0});
    }
    it->cascade = cascade;
    it->market = market;
    it->grewAtMs = clock_.elapsed();
    // A running timer is left alone, because restarting it on each growth would let a busy cascade
    // delay the end of a quiet one. If a lone cascade grows again 400 ms after the timer was
    // started, the timer fires, finds 400 ms still to wait and is started again for that long.
    if (!ended_.isActive())
        ended_.start(CascadeEndMs);
}

void LiquidationRows::endQuietCascades() {
    const qint64 now = clock_.elapsed();
    qint64 nextMs = -1;
    // Sends what has ended and finds the shortest remaining wait among the rest; -1 means that
    // nothing is waiting. A cascade still waiting has at least 1 ms left, so the timer is set
    // again whenever one remains.
    for (auto it = growing_.begin(); it != growing_.end();) {
        const qint64 quietMs = now - it->grewAtMs;
        if (quietMs < CascadeEndMs) {
            const qint64 left = CascadeEndMs - quietMs;
            nextMs = nextMs < 0 ? left : std::min(nextMs, left);
            ++it;
            continue;
        }
        const LiquidationCascade& c = it->cascade;
        // Forwarded before the erase, since c refers to the entry about to be removed.
        alerts_.forwardLiquidation(forwardedName(c, it->market), sideWord(c.side), c.usd, c.orders,
                                   c.lastMs - c.firstMs);
        it = growing_.erase(it);
    }
    if (nextMs > 0)
        ended_.start(int(nextMs));
}

} // namespace tw
