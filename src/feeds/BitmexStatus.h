// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The BitMEX connection's state in the same terms as the other venues'
// feeds, for its indicator and the Markets page. It is read off the stream
// whenever they refresh, so the trade path pays nothing for it: the last
// trade is dated by the refresh that first saw the session's trade counter
// move, to within one refresh. A move found by a first look, or after a
// long pause between looks, cannot be dated, and no age is claimed for it.

#include "StreamConnection.h"
#include "VenueFeed.h"

#include <cstdint>

namespace tw {

class BitmexStatus {
public:
    const VenueFeed::Status& sample(StreamConnection& stream, qint64 nowMs);

    // Looks further apart than this cannot date a trade they find.
    static constexpr qint64 DatingGapMs = 2500;

private:
    std::uint64_t seenTrades_ = 0;
    qint64 lastLookMs_ = 0;
    VenueFeed::Status status_;
};

} // namespace tw
