// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CellStyle.h"

#include <QStringView>

namespace tw {

// Colours the Sentiment cell of an event row from the row's sentiment text
// (sub-item 4) and side text (sub-item 3). Every rule is tested on its own, in
// table order; a matching rule sets only the properties it names.
void applySentimentColours(QStringView sentiment, QStringView side, CellStyle& cell);

} // namespace tw
