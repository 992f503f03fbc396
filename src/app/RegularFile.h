#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tw {

// Reading and replacing a small settings file without ever blocking on, or
// writing over, something that is not a regular file.

struct FileRead {
    enum class Status {
        Read,      // a regular file (or a link to one), read whole
        Missing,   // nothing there: nothing to lose either
        NotAFile,  // a folder, pipe, socket or device
        Unreadable // there, but cannot be read
    };
    Status status = Status::Missing;
    std::string bytes;
    std::string error; // why, for the two failures
};

FileRead readRegularFile(const std::filesystem::path& path);

struct FileWrite {
    bool ok = false;
    std::string error;
    explicit operator bool() const { return ok; }
};

// Writes the whole content to a new file in the same folder, flushes it to
// the disk and renames it over the old one, so the old file stays as it was
// on any error. A symbolic link is followed to its target; an existing
// file's permissions are kept. Refuses what is not a regular file, and an
// existing file the caller may not write.
FileWrite replaceRegularFile(const std::filesystem::path& path, std::string_view content);

} // namespace tw
