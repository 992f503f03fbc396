// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace tw {

// The hidden trading mode's keys and the fixed screen positions they click.
// clang-format off
inline constexpr int TradingKeyB      = 66; // Alt+B: the buy click
inline constexpr int TradingKeyS      = 83; // Alt+S: the sell click
inline constexpr int BuyClickX        = 1450;
inline constexpr int SellClickX       = 1600;
inline constexpr int LimitClickY      = 600; // "Limit Sale" chosen
inline constexpr int MarketClickY     = 550; // "Market sale" chosen
// clang-format on
inline constexpr const char* TradingKeysMarker = "credits.txt";

// What the order-kind pane tells a user and a screen reader while the mode
// is on: the file that switched it on, the keys and what they click, for the
// order kind chosen (0 limit, 1 market).
QString tradingKeysText(const QString& markerPath, int orderKind);

} // namespace tw
