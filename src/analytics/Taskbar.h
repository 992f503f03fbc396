// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Platform.h"

#include <cstdint>

namespace tw {

// The taskbar entry's progress: a value out of a maximum and a state.
class TTaskbar {
public:
    explicit TTaskbar(Platform& platform) : platform_(platform) {}

    std::int64_t ProgressValue() const { return value_; }
    // Sends the value together with the stored maximum, so set the maximum first.
    void setProgressValue(std::int64_t value) {
        value_ = value;
        platform_.setTaskbarProgress(value_, max_);
    }
    std::int64_t ProgressMaxValue() const { return max_; }
    // Only stored: the platform learns of a new maximum with the next setProgressValue.
    void setProgressMaxValue(std::int64_t max) { max_ = max; }
    TaskbarProgressState ProgressState() const { return state_; }
    // Sent on its own, leaving value and maximum as they are.
    void setProgressState(TaskbarProgressState state) {
        state_ = state;
        platform_.setTaskbarProgressState(state_);
    }

private:
    // Held by reference, so the platform must outlive this object.
    Platform& platform_;
    std::int64_t value_ = 0;
    std::int64_t max_ = 1000;
    TaskbarProgressState state_ = TaskbarProgressState::Normal;
};

} // namespace tw
