// SPDX-License-Identifier: GPL-3.0-or-later
#include "BitmexStatus.h"

#include <cstdlib>

namespace tw {

namespace {

// Read after the close: the socket keeps its last error until the next attempt.
QString closeReason(StreamSession& session) {
    // A requested wait takes precedence over the socket's error, as it explains the pause better.
    if (const auto secs = session.retryAfterSecs())
        return QStringLiteral("asked to wait %1 s").arg(*secs);
    const QSslSocket& socket = session.socket();
    if (socket.error() != QAbstractSocket::UnknownSocketError)
        return socket.errorString();
    return QStringLiteral("connection closed");
}

} // namespace

// Updates the one stored status and returns a reference to it, so the next call changes what the
// caller sees.
const VenueFeed::Status& BitmexStatus::sample(StreamConnection& stream, qint64 nowMs) {
    StreamSession& session = stream.session();
    if (const std::uint64_t trades = session.counters().tradeMessages; trades != seenTrades_) {
        seenTrades_ = trades;
        // With the last look at 10000, a move found at 11000 is dated 11000; one found at 13000 is
        // 3000 ms late and stays undated.
        const bool dated = lastLookMs_ > 0 && nowMs - lastLookMs_ <= DatingGapMs;
        status_.lastMessageMs = dated ? nowMs : VenueFeed::Status::Undated;
    }
    lastLookMs_ = nowMs;
    if (session.attemptActive()) {
        status_.state = session.reading() ? VenueFeed::State::Live : VenueFeed::State::Connecting;
    } else if (stream.BitmexReconnect->isActive()) {
        // A stored time of 60300 is kept when 60000 is computed, and replaced by 61000. The state
        // is assigned after this test, which needs the previous look's value.
        const qint64 next = nowMs + stream.BitmexReconnect->remainingTime();
        // Computed afresh each time, kept when it only moved by rounding.
        if (status_.state != VenueFeed::State::Waiting ||
            std::abs(next - status_.nextAttemptMs) > 500) {
            status_.reason = closeReason(session);
            status_.nextAttemptMs = next;
        }
        status_.state = VenueFeed::State::Waiting;
    } else {
        status_.state = VenueFeed::State::Idle;
    }
    return status_;
}

} // namespace tw
