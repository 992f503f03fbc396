// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The forwarding destinations in whales.ini: "[forwarding]" lists them
// ("destinations=forward.1,forward.3") beside the shared values; each has a
// section of its own. A destination keeps its name for good, so its secret
// stays its own when another is removed.
// Secrets are never written here: they go to the SecretStore under the
// section's name.

#include "DestinationConfig.h"

#include <filesystem>

namespace tw {

class IniFile;

forwarding::ForwardingConfig readForwardingConfig(const IniFile& ini);
// Writes the list and each destination; the shared values stay as they are.
void writeForwardingDestinations(IniFile& ini,
                                 const QList<forwarding::DestinationConfig>& destinations);

// A name no destination has: "forward.<highest + 1>".
QString newDestinationId(const QStringList& usedIds);

// The file that holds the secrets when no Secret Service runs: beside the
// settings file, readable by the user alone.
std::filesystem::path secretsFileFor(const std::filesystem::path& settingsPath);

} // namespace tw
