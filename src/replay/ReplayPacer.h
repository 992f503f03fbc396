// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

namespace tw::replay {

// When each line of a replay is due, in milliseconds of the replay's own
// clock (0 = the start). Due times follow from the previous due time, not
// from when a line was actually played, so late timers do not add up.
// No line waits longer than MaxWaitMs after the one before it.
class ReplayPacer {
public:
    static constexpr double BareLineGapMs = 100.0; // bare lines: 10 per second
    // The longest wait between two lines: a pause in the recording, or two
    // sessions appended to one file days apart, plays on after this.
    static constexpr double MaxWaitMs = 10'000.0;

    // speed divides the recorded pace; 0 plays everything at once. Negative
    // or non-finite speeds play at the recorded pace.
    explicit ReplayPacer(double speed);

    double dueAt(std::optional<std::int64_t> recordedMs);
    bool asFastAsPossible() const { return speed_ == 0.0; }

private:
    double speed_;
    double lastDue_ = 0.0;
    std::optional<std::int64_t> lastRecorded_;
    bool first_ = true;
};

} // namespace tw::replay
