// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The status lines of --headless: one event row a line on stderr, led by the
// journal's priority prefix, so systemd files each at its level.

#include "SizeTiers.h"
#include "TakerOrder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tw {

constexpr int JournalWarning = 4;
constexpr int JournalInfo = 6;

// "<6>Socket listening for alerts on port 80\n": the row's texts, empty ones
// left out, on one line; a caption that is only the row's time is left out
// too, as the journal keeps its own.
QByteArray journalLine(const QString& caption, const QStringList& subItems, bool captionIsTime);

// One whale order, at the information level: "<6>Whale Buy $1,250,000
// Binance BTCUSDT @ 96,393.3, 13 fills, tier 1M\n" (the price with a comma
// every three digits and the decimals it has; no tier part below the first).
QByteArray whaleJournalLine(const TakerOrder& order, const radar::Tier& tier);
// A whale window's summary with its numbers named, for several markets:
// "<6>Whale window BTC 0:00:21: bought $6,701,375, sold $1,799,662, Raging
// Bull (Binance BTCUSDT, OKX BTC-USDT-SWAP)\n". asset and word may be
// empty, markets too (no brackets then).
QByteArray summaryJournalLine(const QString& asset, const QString& elapsed, double bought,
                              double sold, const QString& word, const QString& markets);
// A price as the journal writes it: "96,393.3", "0.0001234", "42,000".
QString journalPrice(double price);

// Rows that tell of a failure are warnings; the others information.
int journalPriority(const QString& caption, const QStringList& subItems);

} // namespace tw
