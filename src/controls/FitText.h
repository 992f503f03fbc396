// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

namespace tw::gauge {

// Width in pixels of a text, as the caption's font measures it.
using TextWidth = std::function<int(const QString&)>;

// Shortens S until it is no wider than M: first to as many characters as fit
// with "..." behind them (keeping at least one), then, when even that is too
// wide, from the end of the dotted form down to the empty text. Characters are
// whole code points. "Fits" means width <= M, and M may be negative.
QString FitText(const QString& S, int M, const TextWidth& width);

// S without its last code point.
QString dropLastCodePoint(const QString& S);

// Number of code points in S.
qsizetype codePointCount(const QString& S);

// True when S holds nothing but characters of code 32 or less.
bool isBlankCaption(const QString& S);

} // namespace tw::gauge
