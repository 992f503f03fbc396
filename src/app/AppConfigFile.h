#pragma once

#include "AppConfig.h"

#include <filesystem>

namespace tw {

class IniFile;

// Out-of-range or malformed ports and an unusable CA file fall back to the
// built-in values, with a note.
AppConfig readAppConfig(const IniFile& ini);

// "whales.ini" beside the executable when one is there (portable use),
// otherwise in the user's configuration folder.
std::filesystem::path settingsFilePath();
std::filesystem::path settingsFilePath(const std::filesystem::path& executableDir,
                                       const std::filesystem::path& configHome);

} // namespace tw
