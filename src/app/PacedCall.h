// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <functional>

namespace tw {

// Runs an action at most once per interval. A request made long enough
// after the last run runs it at the next turn of the event loop; one made
// sooner waits for the interval's end, and requests in between fold into
// that one run.
class PacedCall {
public:
    PacedCall(std::chrono::milliseconds interval, std::function<void()> action);
    PacedCall(const PacedCall&) = delete;
    PacedCall& operator=(const PacedCall&) = delete;

    void request();
    // Whether a run now would keep the pace; run() then restarts the interval.
    bool due() const;
    void run();
    const QTimer& timer() const { return timer_; }

private:
    std::chrono::milliseconds interval_;
    std::function<void()> action_;
    QTimer timer_;
    QElapsedTimer sinceRun_;
};

} // namespace tw
