// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tape as CSV for other programs: a header, then the rows shown, oldest
// first. Columns: kind (whale, liquidation), time (ISO 8601 UTC to the
// millisecond), time_ms (Unix ms), venue (id), market, asset, side (buy,
// sell: the order's), usd, price (plain numbers, "." for decimals, no
// separators), fills, tier_usd (the tier's lower bound, empty below the
// first), position (long or short for a liquidation, else empty).

#include <QByteArray>
#include <QStringList>

namespace tw::radar {

class WhaleTape;
struct TapeRow;

QStringList tapeCsvHeader();
QStringList tapeCsvCells(const TapeRow& row);
QByteArray tapeCsv(const WhaleTape& tape);

} // namespace tw::radar
