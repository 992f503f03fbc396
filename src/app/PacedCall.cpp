// SPDX-License-Identifier: GPL-3.0-or-later
#include "PacedCall.h"

#include <algorithm>

namespace tw {

// Spaces out runs of the action with a single-shot timer and a clock restarted by each run;
// request() and direct calls of run() share both.
PacedCall::PacedCall(std::chrono::milliseconds interval, std::function<void()> action)
    : interval_(interval), action_(std::move(action)) {
    timer_.setSingleShot(true);
    // A coarse timer may fire 5 % early, inside the interval.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { run(); });
}

bool PacedCall::due() const {
    return !sinceRun_.isValid() || sinceRun_.elapsed() >= interval_.count();
}

void PacedCall::request() {
    if (timer_.isActive())
        return;
    // With an interval of 1000 ms, a last run 300 ms ago gives a wait of 700; one 1200 ms ago, or
    // none yet, gives 0.
    const qint64 since = sinceRun_.isValid() ? sinceRun_.elapsed() : interval_.count();
    timer_.start(static_cast<int>(std::max<qint64>(0, interval_.count() - since)));
}

void PacedCall::run() {
    // A direct run also serves a request still waiting, so its timer is cancelled.
    timer_.stop();
    // Restarted before the action, so a request made inside it waits out a new interval.
    sinceRun_.start();
    action_();
}

} // namespace tw
