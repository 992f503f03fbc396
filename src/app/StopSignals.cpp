// SPDX-License-Identifier: GPL-3.0-or-later
#include "StopSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tw {

namespace {

// The handler may touch nothing else: it runs between any two instructions.
volatile std::sig_atomic_t writeEnd = -1;

void onSignal(int signalNumber) {
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    // Non-blocking: a flood of signals fills the pair and loses only repeats.
    [[maybe_unused]] const auto written = ::write(writeEnd, &byte, 1);
    errno = savedErrno;
}

int readEnd = -1;

} // namespace

StopSignals::StopSignals(Stop stop, QObject* parent) : QObject(parent), stop_(std::move(stop)) {
    int pair[2] = {-1, -1};
    if (writeEnd >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return;
    ::fcntl(pair[0], F_SETFL, ::fcntl(pair[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(pair[1], F_SETFL, ::fcntl(pair[1], F_GETFL) | O_NONBLOCK);
    readEnd = pair[0];
    writeEnd = pair[1];
    notifier_ = std::make_unique<QSocketNotifier>(readEnd, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readSignals(); });

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < Watched.size(); ++i) {
        ::sigaction(Watched[i], nullptr, &former_[i]);
        // Started under nohup: the logout is not a stop.
        if (Watched[i] == SIGHUP && former_[i].sa_handler == SIG_IGN)
            continue;
        ::sigaction(Watched[i], &action, nullptr);
    }
}

StopSignals::~StopSignals() {
    if (!notifier_)
        return;
    for (std::size_t i = 0; i < Watched.size(); ++i)
        ::sigaction(Watched[i], &former_[i], nullptr);
    notifier_.reset();
    ::close(std::exchange(readEnd, -1));
    const int end = writeEnd;
    writeEnd = -1;
    ::close(end);
}

void StopSignals::readSignals() {
    unsigned char bytes[16];
    for (;;) {
        const auto got = ::read(readEnd, bytes, sizeof bytes);
        if (got <= 0)
            return;
        for (ssize_t i = 0; i < got; ++i)
            if (stop_)
                stop_(bytes[i]);
    }
}

} // namespace tw
