// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplayPacer.h"

#include <algorithm>
#include <cmath>

namespace tw::replay {

ReplayPacer::ReplayPacer(double speed)
    : speed_(std::isfinite(speed) && speed >= 0.0 ? speed : 1.0) {}

double ReplayPacer::dueAt(std::optional<std::int64_t> recordedMs) {
    if (speed_ == 0.0)
        return 0.0;
    double due = lastDue_;
    if (first_) {
        first_ = false; // the first line plays at once
    } else if (!recordedMs) {
        due += BareLineGapMs;
    } else if (lastRecorded_) {
        // A clock that stepped back in the recording plays the line at once.
        const auto gap = std::max<std::int64_t>(*recordedMs - *lastRecorded_, 0);
        due += std::min(static_cast<double>(gap) / speed_, MaxWaitMs);
    }
    if (recordedMs)
        lastRecorded_ = recordedMs;
    lastDue_ = due;
    return due;
}

} // namespace tw::replay
