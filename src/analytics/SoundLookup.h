#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

// Where alert sounds are looked for, first match wins: the working directory
// (so a user's own files win), the user's data folder, the installed sounds.
struct SoundFolders {
    std::filesystem::path workingDir;
    std::filesystem::path user;      // $XDG_DATA_HOME/tidewatch/sounds
    std::filesystem::path installed; // share/tidewatch/sounds of the install
};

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

} // namespace tw
