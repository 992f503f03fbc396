// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegularFile.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace tw {

namespace {

// Reads whole regular files, and replaces them by way of a temporary file beside the target. The
// replacing constructor follows links, checks what is there and leaves an open descriptor in fd_;
// write() sends bytes to it, and commit() then closes, renames or does neither, depending on
// kind_. The first failure stays in error_, after which write() returns false and commit() reports
// that text without renaming. The destructor removes a temporary that never got its final name.
std::string errorText(int error) {
    return std::generic_category().message(error);
}

// Closes the descriptor on every return path of its scope; a copy would close the same number
// twice, so copying is off.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now; false when the close reports an error (a late write error).
    bool close() {
        const int fd = std::exchange(fd_, -1);
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        // A signal arrived before anything was written; content has not moved, so the same bytes
        // are tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A return of zero sets no errno, yet the caller builds its message from errno.
            if (n == 0)
                errno = EIO;
            return false;
        }
        // A write may take only part of the bytes; the loop goes on with the rest.
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The last link's target; a link to nothing yet gives the path to create.
struct Target {
    std::filesystem::path path;
    bool exists = false;
    struct stat info {};
    int error = 0;
};

Target resolveLinks(std::filesystem::path path) {
    Target target;
    // Follows up to 40 links; a chain that is longer or runs in a circle ends as ELOOP.
    for (int hops = 0; hops <= 40; ++hops) {
        if (::lstat(path.c_str(), &target.info) != 0) {
            target.path = std::move(path);
            // Nothing at this path is no error: exists stays false and the path is the one to
            // create.
            target.error = errno == ENOENT ? 0 : errno;
            return target;
        }
        if (!S_ISLNK(target.info.st_mode)) {
            target.path = std::move(path);
            target.exists = true;
            return target;
        }
        std::error_code ec;
        const std::filesystem::path link = std::filesystem::read_symlink(path, ec);
        if (ec) {
            target.error = ec.value();
            return target;
        }
        // A relative link counts from the folder that holds it: /a/b pointing to c gives /a/c.
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    target.error = ELOOP;
    return target;
}

} // namespace

FileRead readRegularFile(const std::filesystem::path& path) {
    FileRead result;
    // Without O_NONBLOCK, opening a named pipe waits for a writer forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        // ENOTDIR means that a parent in the path is not a folder, so nothing can exist there
        // either.
        if (error == ENOENT || error == ENOTDIR) {
            result.status = FileRead::Status::Missing;
        } else {
            result.status = FileRead::Status::Unreadable;
            result.error = errorText(error);
        }
        return result;
    }
    Descriptor file(fd);
    struct stat info {};
    // Asks the open descriptor, not the path, so the answer is about the very file that is read
    // below.
    if (::fstat(fd, &info) != 0) {
        result.status = FileRead::Status::Unreadable;
        result.error = errorText(errno);
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.status = FileRead::Status::NotAFile;
        result.error = S_ISDIR(info.st_mode) ? "a folder" : "not a regular file";
        return result;
    }
    // The size only saves reallocations; the loop reads until end of file, even if the file has
    // grown or shrunk since.
    if (info.st_size > 0)
        result.bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::array<char, 1 << 16> block{};
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.status = FileRead::Status::Unreadable;
            result.error = errorText(errno);
            // Half a file must not pass for its whole content.
            result.bytes.clear();
            return result;
        }
        if (n == 0)
            break;
        result.bytes.append(block.data(), static_cast<std::size_t>(n));
    }
    result.status = FileRead::Status::Read;
    return result;
}

FileReplacement::FileReplacement(const std::filesystem::path& path, Nodes nodes,
                                 unsigned newFileMode) {
    const Target target = resolveLinks(path);
    target_ = target.path;
    if (target.error != 0) {
        fail(target.error);
        return;
    }
    if (target.exists && !S_ISREG(target.info.st_mode)) {
        if (nodes == Nodes::Refuse ||
            !(S_ISCHR(target.info.st_mode) || S_ISFIFO(target.info.st_mode))) {
            error_ = "not a regular file";
            return;
        }
        // Without O_NONBLOCK a pipe nobody reads would hold us here for ever.
        kind_ = Kind::Direct;
        fd_ = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) {
            if (errno == ENXIO)
                error_ = "no program reads from this pipe";
            else
                fail(errno);
            return;
        }
        // Once someone reads, wait for them as a shell redirection would.
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0)
            fail(errno);
        return;
    }
    // A rename needs write permission on the folder only, so a read-only file has to be refused
    // here explicitly.
    if (target.exists && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
        fail(errno);
        return;
    }

    // The temporary shares the target's folder because rename does not work across file systems.
    const std::filesystem::path folder =
        target_.has_parent_path() ? target_.parent_path() : std::filesystem::path(".");
    std::random_device random;
    // O_EXCL makes a taken name fail with EEXIST, and then another random name is tried; any other
    // error ends the search at once.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        std::string name = ".";
        name.append(target_.filename().string())
            .append(".")
            .append(std::to_string(random() & 0xFFFFFF))
            .append(".tmp");
        temporary_ = folder / name;
        // The new file's mode less the umask; an existing file's mode below.
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                     static_cast<mode_t>(newFileMode));
        if (fd_ < 0 && errno != EEXIST) {
            // No file of ours was created, so the destructor must find no name to remove.
            temporary_.clear();
            fail(errno);
            return;
        }
    }
    if (fd_ < 0) {
        temporary_.clear();
        fail(EEXIST);
        return;
    }
    if (target.exists) {
        // Owner first: a change of owner clears the set-id bits the mode brings back.
        if (::geteuid() == 0) {
            if (::fchown(fd_, target.info.st_uid, target.info.st_gid) != 0) {
                fail(errno);
                return;
            }
        } else if (target.info.st_gid != ::getegid()) {
            // Ours already; the group only where we belong to it.
            [[maybe_unused]] const int ignored =
                ::fchown(fd_, static_cast<uid_t>(-1), target.info.st_gid);
        }
        // Unlike the mode given to open, fchmod ignores the umask. The mask drops the file type
        // and keeps permissions, set-id and sticky bits: 0100644 becomes 0644.
        if (::fchmod(fd_, target.info.st_mode & 07777) != 0)
            fail(errno);
    }
}

FileReplacement::FileReplacement(int descriptor) : kind_(Kind::Borrowed), fd_(descriptor) {}

FileReplacement::~FileReplacement() {
    // A borrowed descriptor still belongs to the caller.
    if (fd_ >= 0 && kind_ != Kind::Borrowed)
        ::close(fd_);
    // Still set only when the rename did not happen; commit() clears it after a successful one.
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
}

bool FileReplacement::fail(int error) {
    // Keeps the first cause, since later errors are often just its consequences. Returns false so
    // that callers can return it directly.
    if (error_.empty())
        error_ = errorText(error);
    return false;
}

bool FileReplacement::write(std::string_view bytes) {
    if (failed() || done_)
        return false;
    return writeAll(fd_, bytes) || fail(errno);
}

FileWrite FileReplacement::commit() {
    // A second commit reports an error, though the file put in place by the first one stays.
    if (done_ && !failed())
        error_ = "already committed";
    done_ = true;
    const auto failedWith = [this](int error) {
        fail(error);
        return FileWrite{false, error_};
    };
    if (failed())
        return {false, error_};
    // The content must reach the disk before the rename, or a crash could leave the target's name
    // on an incomplete file.
    if (kind_ == Kind::Replace && ::fsync(fd_) != 0)
        return failedWith(errno);
    // A device or pipe may report a late write error only when closed.
    if (kind_ != Kind::Borrowed && ::close(std::exchange(fd_, -1)) != 0)
        return failedWith(errno);
    if (kind_ == Kind::Replace) {
        // The rename swaps the files in one step: a reader opening the path gets either the old
        // content or the new.
        if (::rename(temporary_.c_str(), target_.c_str()) != 0)
            return failedWith(errno);
        temporary_.clear();
    }
    return {true, {}};
}

FileWrite replaceRegularFile(const std::filesystem::path& path, std::string_view content) {
    FileReplacement file(path);
    // The result can be ignored here because commit() returns the first failure of any step.
    file.write(content);
    return file.commit();
}

} // namespace tw
