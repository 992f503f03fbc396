/*
 * Reads a regular file whole, and replaces one by way of a temporary file. Both report failure in
 * their result and take the reason from errno. Replacing first follows links to the real target,
 * then prepares the new file beside it and renames it only when its bytes are written, flushed and
 * closed. Descriptor and TemporaryFile clean up on each early return after the file is created, so
 * the failing steps need no cleanup of their own.
 */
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

std::string errorText(int error) {
    return std::generic_category().message(error);
}

// Owns an open file number; a copy would close the same number twice.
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
        // The number is given up before closing, so the destructor cannot close it again after the
        // system has handed it to another file.
        const int fd = std::exchange(fd_, -1);
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// The temporary file, removed unless it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        if (!kept_)
            ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::filesystem::path& path() const { return path_; }
    void keep() { kept_ = true; }

private:
    std::filesystem::path path_;
    bool kept_ = false;
};

// A write may take only part of the content, so the loop drops what was taken and goes on with the
// rest. On false, errno holds the reason for the caller.
bool writeAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so one is supplied here.
            if (n == 0)
                errno = EIO;
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The last link's target; a link to nothing yet gives the path to create.
struct Target {
    std::filesystem::path path;
    bool exists = false;
    struct stat info {};
    // An errno value. Zero with exists false means that the path is free to be created.
    int error = 0;
};

Target resolveLinks(std::filesystem::path path) {
    Target target;
    // Follows up to 40 links; a longer chain, or a loop of links, ends in ELOOP.
    for (int hops = 0; hops <= 40; ++hops) {
        // lstat looks at the link itself, where stat would follow it and hide it from this loop.
        if (::lstat(path.c_str(), &target.info) != 0) {
            target.path = std::move(path);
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
        // A relative target counts from the link's own folder: "/a/b" pointing to "c/d" gives
        // "/a/c/d".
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
        // ENOTDIR means that a part of the path is a file and not a folder, so nothing can exist
        // below it.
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
    // Asking the open descriptor and not the path makes the check apply to the very file that is
    // read below.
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
    // The size is only a hint for the allocation. The loop reads until the end, as the file can
    // change size meanwhile.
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
            // Drops what was read so far, so that a failure does not pass for a short file.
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

FileWrite replaceRegularFile(const std::filesystem::path& path, std::string_view content) {
    const auto failed = [](std::string why) { return FileWrite{false, std::move(why)}; };

    const Target target = resolveLinks(path);
    if (target.error != 0)
        return failed(errorText(target.error));
    if (target.exists) {
        if (!S_ISREG(target.info.st_mode))
            return failed("not a regular file");
        // Renaming needs write permission on the folder only, so without this test a read-only
        // file would be replaced.
        if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0)
            return failed(errorText(errno));
    }

    // A bare file name has no parent and means the current folder. The temporary file must be on
    // the target's file system, as rename cannot cross to another.
    const std::filesystem::path folder =
        target.path.has_parent_path() ? target.path.parent_path() : std::filesystem::path(".");
    std::random_device random;
    int fd = -1;
    std::filesystem::path tempPath;
    // O_EXCL refuses a name that is taken, and only that failure leads to another random number.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        std::string name = ".";
        name.append(target.path.filename().string())
            .append(".")
            .append(std::to_string(random() & 0xFFFFFF))
            .append(".tmp");
        tempPath = folder / name;
        // 0666 less the umask, as for any new file; an existing file's mode below.
        fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            return failed(errorText(errno));
    }
    if (fd < 0)
        return failed(errorText(EEXIST));
    Descriptor file(fd);
    TemporaryFile temporary(tempPath);

    if (target.exists) {
        // Set explicitly because the umask has cut the mode given to open; the mask drops the file
        // type bits from st_mode.
        if (::fchmod(fd, target.info.st_mode & 07777) != 0)
            return failed(errorText(errno));
        // Only root can hand a file to its owner; for anyone else it is theirs already.
        if (::geteuid() == 0) {
            [[maybe_unused]] const int ignored =
                ::fchown(fd, target.info.st_uid, target.info.st_gid);
        }
    }
    // Flushed before the rename, since otherwise a crash could leave the new name pointing to
    // content that never reached the disk.
    if (!writeAll(fd, content) || ::fsync(fd) != 0)
        return failed(errorText(errno));
    // Closed before the rename too, so a late write error still leaves the old file in place.
    if (!file.close())
        return failed(errorText(errno));
    if (::rename(temporary.path().c_str(), target.path.c_str()) != 0)
        return failed(errorText(errno));
    // The temporary name no longer exists after the rename, so the destructor must not try to
    // remove it.
    temporary.keep();
    return {true, {}};
}

} // namespace tw
