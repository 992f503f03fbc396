// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The radar's settings: [tiers] (an asset's size tiers, "BTC = 100k 250k
// 1M 10M"; "*" for every asset without a line of its own). A file without
// the section behaves as before: the default tiers.

#include "SizeTiers.h"

#include <QStringList>

namespace tw {

class IniFile;

// A line that does not read is skipped with a note; its asset keeps the
// tiers it would have without it.
radar::SizeTiers readTiers(const IniFile& ini, QStringList& notes);

} // namespace tw
