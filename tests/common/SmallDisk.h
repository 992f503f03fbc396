// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A real full disk: a small tmpfs mounted over a temporary folder (needs
// root or CAP_SYS_ADMIN; ok() is false where mounting is not allowed).

#include <QByteArray>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace tw::test {

class SmallDisk {
public:
    explicit SmallDisk(int kibibytes) {
        const std::string options = "size=" + std::to_string(kibibytes) + "k,mode=0777";
        mounted_ = dir_.isValid() && ::mount("tmpfs", root().c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                                             options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_)
            ::umount2(root().c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return mounted_; }
    std::filesystem::path root() const { return dir_.path().toStdString(); }

    // Takes every free block; true once a write met "no space left".
    bool fill() const {
        const int fd = ::open((root() / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'x');
        // A short write takes the last bytes; the next one fails.
        ssize_t written = 0;
        for (int i = 0; i < 1 << 16 && written >= 0; ++i)
            written = ::write(fd, block.constData(), static_cast<std::size_t>(block.size()));
        const bool full = written < 0 && errno == ENOSPC;
        ::close(fd);
        return full;
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

} // namespace tw::test
