// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// Where alert sounds are looked for, first match wins: the working directory
// (so a user's own files win), the user's data folder, the installed sounds.
struct SoundFolders {
    std::filesystem::path workingDir;
    std::filesystem::path user;      // $XDG_DATA_HOME/tidewatch/sounds
    std::filesystem::path installed; // share/tidewatch/sounds of the install
};

// The installed sounds' folder for a program at `executable`: share/
// beside its bin/ (the build tree has the same layout).
std::filesystem::path installedSoundFolder(const std::filesystem::path& executable);

// The folders of this process: its working directory, $XDG_DATA_HOME (or
// ~/.local/share), and the share folder beside the executable's bin folder
// (found from the executable, so an unpacked or moved install works too).
SoundFolders soundFolders();

// The file to play for a sound name: the name itself when it is in the
// working directory, otherwise the full path of the first match; nothing
// when no folder has it (the alert stays silent). Links are followed.
std::optional<std::string> findSound(std::string_view name, const SoundFolders& folders);

// The same search, naming the folder the file was found in.
struct SoundMatch {
    std::string file; // as findSound gives it
    std::filesystem::path folder;
};
std::optional<SoundMatch> locateSound(std::string_view name, const SoundFolders& folders);
std::optional<std::string> findSound(std::string_view name);

// The options that make sounds: the level boxes unless muted, and the two
// chart signals (which sound also when muted).
struct SoundNeeds {
    bool muted = false;
    std::array<bool, 5> levels{};
    bool longSignal = false;
    bool shortSignal = false;
    bool liquidations = false; // [liquidations] follows a market
};

// The sound names those options need that no folder has, in the order of the
// option boxes (each level's buy then sell sound, then long, short), then
// the liquidation sound.
std::vector<std::string> missingSounds(const SoundNeeds& needs, const SoundFolders& folders);

} // namespace tw
