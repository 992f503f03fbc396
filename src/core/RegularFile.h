// SPDX-License-Identifier: GPL-3.0-or-later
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

// Replaces a file by writing a new one in the same folder, flushing it to the
// disk and renaming it over the old one, so the old file stays as it was on
// any error or when the replacement ends without commit(). A symbolic link is
// followed to its target; an existing file's owner (when run as root), group
// and mode are kept. An existing file the caller may not write is refused.
//
// What is not a regular file is refused too, unless `nodes` is WriteInto:
// then a character device (/dev/null) or a named pipe is written directly and
// never replaced; a pipe nobody reads is refused at once instead of waiting.
// A new file gets `newFileMode` less the umask (OwnerOnly: the user's alone).
class FileReplacement {
public:
    enum class Nodes { Refuse, WriteInto };
    static constexpr unsigned AnyoneMayRead = 0666;
    static constexpr unsigned OwnerOnly = 0600;

    explicit FileReplacement(const std::filesystem::path& path, Nodes nodes = Nodes::Refuse,
                             unsigned newFileMode = AnyoneMayRead);
    // Writes into a descriptor the caller keeps open (standard output).
    explicit FileReplacement(int descriptor);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // False after a failure; later writes do nothing.
    bool write(std::string_view bytes);
    // Puts the new file in place (or flushes a device); the first failure
    // of any step, if there was one.
    FileWrite commit();
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

private:
    enum class Kind { Replace, Direct, Borrowed };
    bool fail(int error);

    Kind kind_ = Kind::Replace;
    int fd_ = -1;
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::string error_;
    bool done_ = false;
};

// The whole content at once through a FileReplacement (regular files only).
FileWrite replaceRegularFile(const std::filesystem::path& path, std::string_view content);

} // namespace tw
