#pragma once

#include "Platform.h"

#include <cstdint>

namespace tw {

// Dock or taskbar progress through the LauncherEntry D-Bus API.
class LauncherEntryProgress {
public:
    void setProgress(std::int64_t value, std::int64_t maximum);
    void setState(TaskbarProgressState state) { state_ = state; }
    TaskbarProgressState state() const { return state_; }

private:
    TaskbarProgressState state_ = TaskbarProgressState::Normal;
};

} // namespace tw
