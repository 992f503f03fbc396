// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundLookup.h"

#include "AlertLevels.h"

#include <cstdlib>

namespace tw {

namespace {

// Finds the file behind an alert sound's name and reports which needed sounds are absent. The
// folders are worked out once into a SoundFolders value, which the searches then take as an
// argument, so a caller can keep it and spare the environment and link lookups. The
// single-argument search builds the folders anew on each call. File system errors count as "not
// found" or leave a folder empty instead of throwing.
bool isFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Unset, empty and relative values all come back as an empty path, so callers need only one test.
std::filesystem::path envPath(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value)
        return {};
    std::filesystem::path path(value);
    // Relative values are invalid by the XDG rules and are ignored.
    return path.is_absolute() ? path : std::filesystem::path();
}

} // namespace

SoundFolders soundFolders() {
    SoundFolders folders;
    std::error_code ec;
    folders.workingDir = std::filesystem::current_path(ec);

    std::filesystem::path dataHome = envPath("XDG_DATA_HOME");
    if (dataHome.empty()) {
        const std::filesystem::path home = envPath("HOME");
        if (!home.empty())
            dataHome = home / ".local" / "share";
    }
    if (!dataHome.empty())
        folders.user = dataHome / "tidewatch" / "sounds";

    // On Linux this link names the running executable; if it can't be read, the installed folder
    // stays empty and the search skips it.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
        folders.installed = installedSoundFolder(exe);
    return folders;
}

// Drops the program's file name, appends the relative sounds path and folds any ".." by text
// alone, without touching the disk.
std::filesystem::path installedSoundFolder(const std::filesystem::path& executable) {
    return (executable.parent_path() / TW_SOUNDS_FROM_BIN).lexically_normal();
}

std::optional<SoundMatch> locateSound(std::string_view name, const SoundFolders& folders) {
    if (name.empty())
        return std::nullopt;
    if (isFile(folders.workingDir / name))
        return SoundMatch{std::string(name), folders.workingDir};
    // An empty folder must be skipped, since joining it with the name would search the working
    // directory again.
    for (const std::filesystem::path& folder : {folders.user, folders.installed})
        if (!folder.empty() && isFile(folder / name))
            return SoundMatch{(folder / name).string(), folder};
    return std::nullopt;
}

std::optional<std::string> findSound(std::string_view name, const SoundFolders& folders) {
    if (auto match = locateSound(name, folders))
        return std::move(match->file);
    return std::nullopt;
}

std::optional<std::string> findSound(std::string_view name) {
    return findSound(name, soundFolders());
}

// Collects the names first and looks them up afterwards, so the result keeps the order in which
// they were added.
std::vector<std::string> missingSounds(const SoundNeeds& needs, const SoundFolders& folders) {
    std::vector<std::string_view> needed;
    for (int level = 1; level <= 5; ++level) {
        // Levels count from 1 but the array from 0, so level 5 reads levels[4].
        if (needs.muted || !needs.levels[std::size_t(level - 1)])
            continue;
        needed.push_back(levelSoundFile(level, true));
        needed.push_back(levelSoundFile(level, false));
    }
    if (needs.longSignal)
        needed.push_back("long.wav");
    if (needs.shortSignal)
        needed.push_back("short.wav");
    // Muted like the level sounds: both tell of the stream.
    if (needs.liquidations && !needs.muted)
        needed.push_back("liquidation.wav");
    std::vector<std::string> missing;
    for (const std::string_view name : needed)
        if (!findSound(name, folders))
            missing.emplace_back(name);
    return missing;
}

} // namespace tw
