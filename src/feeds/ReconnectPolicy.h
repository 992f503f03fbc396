// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// When a venue's feed tries again after its connection ended: soon at
// first (1 to 2 s), then twice as long each time with jitter so that many
// clients do not return in step, never longer than MaxDelayMs, and never
// sooner than a server that refused us asked (Retry-After; 429 and 418
// without one mean a long pause). A connection that carried trades starts
// the sequence again.

#include <cstdint>
#include <optional>

namespace tw {

class ReconnectPolicy {
public:
    static constexpr int FirstDelayMs = 1000;
    static constexpr int MaxDelayMs = 60000;
    // Rate-limited (429) or banned (418) without a Retry-After.
    static constexpr int RefusedDelayMs = 60000;
    static constexpr int MaxRetryAfterMs = 3600 * 1000;

    // The wait before the next attempt; jitter in [0, 1) stretches it by up to
    // its own length. Each call counts one failure.
    int nextDelayMs(double jitter);
    // The upgrade answer refused with this HTTP status and Retry-After.
    void refused(int httpStatus, std::optional<std::int64_t> retryAfterSecs);
    // The connection carried trades: the next failure is the first again.
    void live();
    int failures() const { return failures_; }

private:
    int failures_ = 0;
    std::optional<std::int64_t> floorMs_; // what the last refusal asked for
};

} // namespace tw
