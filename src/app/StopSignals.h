// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <array>
#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace tw {

// SIGTERM, SIGINT and SIGHUP turned into a call on Qt's event loop, so a
// stop by signal takes the same path as Quit: the handler only writes the
// signal's number to a socket pair, and a notifier on the loop reads it. A
// signal that comes before the loop runs waits in the pair. A SIGHUP the
// program was started ignoring (nohup) stays ignored. One at a time per
// process; the signals get their former handling back when it ends.
class StopSignals final : public QObject {
public:
    using Stop = std::function<void(int signalNumber)>;

    static constexpr std::array<int, 3> Watched{SIGTERM, SIGINT, SIGHUP};

    explicit StopSignals(Stop stop, QObject* parent = nullptr);
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // False when the socket pair could not be made: nothing is watched.
    bool watching() const { return notifier_ != nullptr; }

private:
    void readSignals();

    Stop stop_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::array<struct sigaction, Watched.size()> former_{};
};

} // namespace tw
