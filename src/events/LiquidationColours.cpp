// SPDX-License-Identifier: GPL-3.0-or-later
#include "LiquidationColours.h"

namespace tw {

// Recognises a liquidation row by how its kind text starts and gives the cell that side's
// background, a contrasting text colour and bold type. Other texts return false and leave the cell
// untouched.
bool applyLiquidationColours(QStringView kindText, CellStyle& cell) {
    // "Long liquidated" and "Longs liquidated: 14 orders, ..." alike.
    const bool longs =
        kindText.startsWith(u"Long liquidated") || kindText.startsWith(u"Longs liquidated");
    const bool shorts =
        kindText.startsWith(u"Short liquidated") || kindText.startsWith(u"Shorts liquidated");
    if (!longs && !shorts)
        return false;
    cell.background = longs ? clLongsLiquidated : clShortsLiquidated;
    cell.textColor = longs ? clWhite : clBlack;
    cell.bold = true;
    return true;
}

} // namespace tw
