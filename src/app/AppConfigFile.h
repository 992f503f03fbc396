#pragma once

#include "AppConfig.h"

#include <filesystem>

namespace tw {

class IniFile;

AppConfig readAppConfig(const IniFile& ini);

// "whales.ini" beside the executable when one is there (portable use),
// otherwise in the user's configuration folder.
std::filesystem::path settingsFilePath();
std::filesystem::path settingsFilePath(const std::filesystem::path& executableDir,
                                       const std::filesystem::path& configHome);

} // namespace tw
