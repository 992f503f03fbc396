// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReconnectPolicy.h"

#include <algorithm>

namespace tw {

int ReconnectPolicy::nextDelayMs(double jitter) {
    // The cap of 16 keeps the shift within 64 bits however long failures go on; MaxDelayMs already
    // wins at 6 doublings (64000 against 60000).
    const int doublings = std::min(failures_, 16);
    const std::int64_t base =
        std::min<std::int64_t>(std::int64_t{FirstDelayMs} << doublings, MaxDelayMs);
    // After two failures base is 4000, so a jitter of 0.5 gives 6000 ms.
    const double stretch = std::clamp(jitter, 0.0, 1.0);
    std::int64_t delay = std::min<std::int64_t>(
        base + static_cast<std::int64_t>(static_cast<double>(base) * stretch), MaxDelayMs);
    // Applied after the cap, so a refusal can hold the wait beyond MaxDelayMs, but for one wait
    // only.
    if (floorMs_)
        delay = std::max(delay, *floorMs_);
    floorMs_.reset();
    ++failures_;
    return static_cast<int>(delay);
}

void ReconnectPolicy::refused(int httpStatus, std::optional<std::int64_t> retryAfterSecs) {
    // Bounded in seconds first, so that a huge value cannot overflow when multiplied.
    if (retryAfterSecs)
        floorMs_ = std::min<std::int64_t>(*retryAfterSecs, MaxRetryAfterMs / 1000) * 1000;
    else if (httpStatus == 429 || httpStatus == 418)
        floorMs_ = RefusedDelayMs;
}

void ReconnectPolicy::live() {
    failures_ = 0;
}

} // namespace tw
