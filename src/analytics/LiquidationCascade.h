// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Folding liquidations into cascades: a forced order that comes within
// CascadeGapMs of the previous one on the same side of the same market
// joins its cascade, so a run of them is one row that keeps counting
// instead of a flood of rows and notifications. The gap is measured from
// the cascade's latest liquidation, so a cascade lasts as long as the run.

#include "Liquidation.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace tw {

// Five seconds: long enough that a cascade's bursts (the venues batch their
// liquidation pushes, Binance sends one a second) stay one row, short
// enough that separate moves a few seconds apart are told apart.
inline constexpr std::int64_t CascadeGapMs = 5000;

struct LiquidationCascade {
    std::uint64_t id = 0; // the row it is shown as; new for every cascade
    std::string venue;
    std::string symbol;
    LiquidatedSide side = LiquidatedSide::Long;
    std::uint32_t orders = 0;
    double usd = 0;
    double lastPrice = 0;
    std::int64_t firstMs = 0;
    std::int64_t lastMs = 0;
};

class CascadeFolder {
public:
    struct Folded {
        const LiquidationCascade& cascade;
        bool started; // true: a new row; false: the cascade's row is updated
    };
    Folded add(const Liquidation& liquidation);
    void clear() { open_.clear(); }

private:
    // At most one open cascade per market and side; a handful in all.
    std::vector<LiquidationCascade> open_;
    std::uint64_t nextId_ = 1;
};

// "Long liquidated" / "Short liquidated": the kind column of one liquidation.
QString liquidatedText(LiquidatedSide side);
// One liquidation: "Long liquidated"; several: "Longs liquidated: 14
// orders, 3.2 M USD in 6 s".
QString cascadeText(const LiquidationCascade& cascade);
// "3.2 M USD", "850 K USD", "950 USD".
QString shortUsd(double usd);

} // namespace tw
