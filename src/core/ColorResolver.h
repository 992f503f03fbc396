// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TColor.h"

#include <QColor>
#include <QPalette>

namespace tw {

// The one way a colour reference becomes a colour: plain values as they are,
// system colours (clBtnFace and the like) from the palette they are drawn with.
TColor resolveColor(TColor color, const QPalette& palette);
QColor toQColor(TColor color, const QPalette& palette);
// A plain 0x00BBGGRR value, already resolved.
QColor toQColor(TColor rgb);

} // namespace tw
