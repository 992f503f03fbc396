// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsKeys.h"

#include <algorithm>

namespace tw {

// Sorts a copy of the load-order table by saveOrder, which moves "PriceTaskbar" (2) up behind
// "autoconnect" (1).
std::array<SettingsKey, 20> settingsKeysInSaveOrder() {
    auto keys = SettingsKeys;
    std::sort(keys.begin(), keys.end(),
              [](const SettingsKey& a, const SettingsKey& b) { return a.saveOrder < b.saveOrder; });
    return keys;
}

} // namespace tw
