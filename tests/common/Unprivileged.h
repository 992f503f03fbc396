// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Permission checks mean nothing to root, and the tests run as root in CI:
// while one of these lives, the process's effective user and group are
// "nobody" (65534) with no supplementary groups, so file access is checked
// as for an ordinary user. The real user stays root, so the destructor can
// switch back. Under an ordinary user nothing changes.

#include <algorithm>
#include <filesystem>
#include <grp.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace tw::test {

inline constexpr uid_t NobodyId = 65534;

class Unprivileged {
public:
    Unprivileged() {
        if (::geteuid() != 0)
            return;
        wasRoot_ = true;
        groups_.resize(static_cast<std::size_t>(std::max(0, ::getgroups(0, nullptr))));
        if (::getgroups(static_cast<int>(groups_.size()), groups_.data()) < 0 ||
            ::setgroups(0, nullptr) != 0 || ::setegid(NobodyId) != 0 || ::seteuid(NobodyId) != 0) {
            restore();
            failed_ = true;
            return;
        }
        dropped_ = true;
    }
    ~Unprivileged() { restore(); }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

    // False when root could not become nobody.
    bool ok() const { return !failed_; }
    bool dropped() const { return dropped_; }

    // Hands what root made to the user the test runs as.
    static void giveAway(const std::filesystem::path& path) {
        if (::geteuid() == 0) {
            [[maybe_unused]] const int ignored = ::lchown(path.c_str(), NobodyId, NobodyId);
        }
    }

private:
    void restore() {
        if (wasRoot_) {
            [[maybe_unused]] const int u = ::seteuid(0);
            [[maybe_unused]] const int g = ::setegid(0);
            [[maybe_unused]] const int s =
                ::setgroups(groups_.size(), groups_.empty() ? nullptr : groups_.data());
        }
        dropped_ = false;
        wasRoot_ = false;
    }

    std::vector<gid_t> groups_;
    bool wasRoot_ = false;
    bool dropped_ = false;
    bool failed_ = false;
};

} // namespace tw::test
