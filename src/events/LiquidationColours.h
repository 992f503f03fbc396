// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CellStyle.h"

#include <QStringView>

namespace tw {

// Liquidation rows' own colours, unlike any sentiment colour: the kind cell
// (sub-item 1) of a "Long liquidated" / "Longs liquidated: ..." row and of
// its short twin. Text on them keeps a contrast of at least 4.5:1.
inline constexpr TColor clLongsLiquidated = 0x9A1B6A;  // #6A1B9A, purple
inline constexpr TColor clShortsLiquidated = 0x4FD5FF; // #FFD54F, amber

// True when the text is a liquidation row's and the cell took its colours.
bool applyLiquidationColours(QStringView kindText, CellStyle& cell);

} // namespace tw
