// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppConfig.h"

#include <filesystem>
#include <vector>

namespace tw {

class IniFile;

// Out-of-range or malformed ports and an unusable CA file fall back to the
// built-in values, with a note.
AppConfig readAppConfig(const IniFile& ini);

// [markets] alone, as readAppConfig reads it (the default without the section).
std::vector<MarketConfig> readMarkets(const IniFile& ini, QStringList& notes);

// [liquidations] lines of the given markets; a line of another market is
// skipped with a note.
std::vector<MarketConfig>
readLiquidations(const IniFile& ini, const std::vector<MarketConfig>& markets, QStringList& notes);

// Writes [markets]: every row as venue:symbol=threshold, 0 for a row that is
// off, and 0 for a market of `before` that no row names any more.
void writeMarkets(IniFile& ini, const std::vector<MarketConfig>& on,
                  const std::vector<MarketConfig>& off, const std::vector<MarketConfig>& before);
// The same for [liquidations].
void writeLiquidations(IniFile& ini, const std::vector<MarketConfig>& on,
                       const std::vector<MarketConfig>& off,
                       const std::vector<MarketConfig>& before);

// "whales.ini" beside the executable when one is there (portable use),
// otherwise in the user's configuration folder.
std::filesystem::path settingsFilePath();
std::filesystem::path settingsFilePath(const std::filesystem::path& executableDir,
                                       const std::filesystem::path& configHome);

} // namespace tw
