// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TColor.h"

namespace tw {

// What the event list's per-cell drawing handler may change.
struct CellStyle {
    TColor background = clSilver;
    TColor textColor = clBlack;
    bool bold = false;
};

} // namespace tw
