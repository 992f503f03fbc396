// SPDX-License-Identifier: GPL-3.0-or-later
#include "TradingKeys.h"

namespace tw {

QString tradingKeysText(const QString& markerPath, int orderKind) {
    const int y = orderKind == 1 ? MarketClickY : LimitClickY;
    const QString kind = orderKind == 1 ? QStringLiteral("market") : QStringLiteral("limit");
    return QStringLiteral("Trading keys are on because %1 exists. Alt+B clicks the left mouse "
                          "button at screen position %2,%4 and Alt+S at %3,%4 (the %5 order "
                          "buttons of an exchange page placed there), over whatever window is "
                          "there; \"shortcut key to buy\" under Preferences chooses limit (y %6) "
                          "or market (y %7). Remove the file and restart to turn them off.")
        .arg(markerPath)
        .arg(BuyClickX)
        .arg(SellClickX)
        .arg(y)
        .arg(kind)
        .arg(LimitClickY)
        .arg(MarketClickY);
}

} // namespace tw
