// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The radar as one output of the trade and liquidation paths: every counted
// taker order goes to its asset's flow counters, every whale order and
// every liquidation shown to the tape. What the monitor owns once and both
// faces show; it touches no widget, and a face that shows none of it pays
// one lookup and one bucket update per order.

#include "AssetBook.h"
#include "FlowCounters.h"
#include "Liquidation.h"
#include "SizeTiers.h"
#include "TakerOrder.h"
#include "WhaleTape.h"

namespace tw::radar {

class Radar {
public:
    Radar() : tape_(assets_, tiers_) {}
    Radar(const Radar&) = delete;
    Radar& operator=(const Radar&) = delete;

    // Rows already on the tape keep the tier they were given.
    void setTiers(SizeTiers tiers) { tiers_ = std::move(tiers); }
    const SizeTiers& tiers() const { return tiers_; }

    void order(const TakerOrder& order, bool whale, std::int64_t nowMs) {
        flow_.add(assets_.assetOf(order.venue, order.symbol), order.side, order.usd, nowMs);
        if (whale)
            tape_.addWhale(order, nowMs);
    }
    void liquidation(const Liquidation& liquidation, std::int64_t nowMs) {
        tape_.addLiquidation(liquidation, nowMs);
    }

    AssetBook& assets() { return assets_; }
    WhaleTape& tape() { return tape_; }
    const WhaleTape& tape() const { return tape_; }
    FlowCounters& flow() { return flow_; }

private:
    AssetBook assets_;
    SizeTiers tiers_;
    WhaleTape tape_;
    FlowCounters flow_;
};

} // namespace tw::radar
