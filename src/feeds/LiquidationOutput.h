// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Liquidation.h"

namespace tw {

// An output of the liquidation pipeline beside its rows (the chart): each
// liquidation the window shows, that is of a followed market and at or above
// its threshold, handed on before it is folded into its cascade's row.
class LiquidationOutput {
public:
    virtual ~LiquidationOutput() = default;
    virtual void liquidationShown(const Liquidation& liquidation) = 0;

protected:
    LiquidationOutput() = default;
    LiquidationOutput(const LiquidationOutput&) = default;
    LiquidationOutput& operator=(const LiquidationOutput&) = default;
};

} // namespace tw
