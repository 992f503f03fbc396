// SPDX-License-Identifier: GPL-3.0-or-later
#include "LiquidationCascade.h"

#include <algorithm>
#include <cmath>

namespace tw {

// Groups single liquidations into running cascades and words them for display. Each record is
// matched on side, symbol and venue against the open cascades; it either joins one or starts a new
// one under a fresh id, and the flag returned tells which. The text functions below hold no state
// and turn a cascade's side, order count, sum and time span into its caption. The returned cascade
// is a reference into the folder's vector, so use or copy it before the next add or clear.
CascadeFolder::Folded CascadeFolder::add(const Liquidation& liquidation) {
    const auto sameRun = [&](const LiquidationCascade& c) {
        return c.side == liquidation.side && c.symbol == liquidation.symbol &&
               c.venue == liquidation.venue;
    };
    auto it = std::find_if(open_.begin(), open_.end(), sameRun);
    // A late record (venues date their own pushes) counts as no gap.
    if (it != open_.end() && liquidation.timeMs - it->lastMs <= CascadeGapMs) {
        ++it->orders;
        it->usd += liquidation.usd;
        it->lastPrice = liquidation.price;
        // With lastMs 10000, a record dated 8000 still joins: it may move firstMs back, while
        // lastMs stays at 10000.
        it->firstMs = std::min(it->firstMs, liquidation.timeMs);
        it->lastMs = std::max(it->lastMs, liquidation.timeMs);
        return {*it, false};
    }
    // A cascade whose gap has run out is overwritten in its slot, which keeps the vector at one
    // entry per market and side.
    if (it == open_.end())
        it = open_.insert(open_.end(), LiquidationCascade{});
    *it = {nextId_++,       liquidation.venue, liquidation.symbol, liquidation.side,  1,
           liquidation.usd, liquidation.price, liquidation.timeMs, liquidation.timeMs};
    return {*it, true};
}

QString liquidatedText(LiquidatedSide side) {
    return side == LiquidatedSide::Long ? QStringLiteral("Long liquidated")
                                        : QStringLiteral("Short liquidated");
}

QString shortUsd(double usd) {
    const auto scaled = [](double value, QStringView unit) -> QString {
        // One decimal below ten ("3.2 M"), whole numbers above ("850 K").
        const int decimals = value < 9.95 ? 1 : 0;
        return QString::number(value, 'f', decimals) + u' ' + unit + QStringLiteral(" USD");
    };
    // Each limit sits half a unit low so that rounding never shows "1000 K": 999499 gives "999 K
    // USD", 999500 gives "1.0 M USD".
    if (usd >= 999.5e6)
        return scaled(usd / 1e9, u"B");
    if (usd >= 999.5e3)
        return scaled(usd / 1e6, u"M");
    if (usd >= 999.5)
        return scaled(usd / 1e3, u"K");
    return QString::number(std::llround(usd)) + QStringLiteral(" USD");
}

QString cascadeText(const LiquidationCascade& cascade) {
    if (cascade.orders <= 1)
        return liquidatedText(cascade.side);
    // Whole seconds, rounded up: a burst within one second says "in 1 s".
    const auto seconds = std::max<std::int64_t>(1, (cascade.lastMs - cascade.firstMs + 999) / 1000);
    return (cascade.side == LiquidatedSide::Long ? QStringLiteral("Longs liquidated: ")
                                                 : QStringLiteral("Shorts liquidated: ")) +
           QString::number(cascade.orders) + QStringLiteral(" orders, ") + shortUsd(cascade.usd) +
           QStringLiteral(" in ") + QString::number(seconds) + QStringLiteral(" s");
}

} // namespace tw
