// SPDX-License-Identifier: GPL-3.0-or-later
#include "StreamRecorder.h"

#include "ReplayLine.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace tw::replay {

namespace {

QString errorText(int error) {
    return error == ENXIO ? QStringLiteral("no program reads from this pipe")
                          : QString::fromLocal8Bit(std::strerror(error));
}

// A write to a pipe whose reader has gone raises SIGPIPE, which would end
// the program: held back for the write and taken if the write caused it.
class SigpipeHeld {
public:
    SigpipeHeld() {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe, &old_);
    }
    ~SigpipeHeld() {
        if (!wasPending_) {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            const timespec now{0, 0};
            while (sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;

private:
    sigset_t old_{};
    bool wasPending_ = false;
};

} // namespace

StreamRecorder::StreamRecorder(ErrorHandler onError, QObject* parent)
    : QObject(parent), onError_(std::move(onError)) {
    flushTimer_.setSingleShot(true);
    flushTimer_.setInterval(FlushIntervalMs);
    connect(&flushTimer_, &QTimer::timeout, this, &StreamRecorder::flush);
}

StreamRecorder::~StreamRecorder() {
    // The owner may be half gone by now: a late failure is not reported.
    reporting_ = false;
    flush();
    closeFile();
}

bool StreamRecorder::start(const QString& path) {
    return start(std::filesystem::path(QFile::encodeName(path).toStdString()));
}

bool StreamRecorder::start(const std::filesystem::path& path) {
    flush();
    closeFile();
    name_ = QDir::toNativeSeparators(QFile::decodeName(path.c_str()));
    // Unbuffered by the system: our own buffer decides when bytes are written,
    // so that a write error shows at once. O_NONBLOCK: a pipe nobody reads
    // fails here instead of holding the program. A new recording is the
    // user's alone (0600); an existing file keeps its mode.
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                 0600);
    if (fd_ < 0) {
        fail(QStringLiteral("cannot open"), errorText(errno));
        return false;
    }
    return true;
}

void StreamRecorder::record(QByteArrayView message) {
    record(QDateTime::currentMSecsSinceEpoch(), message);
}

void StreamRecorder::record(qint64 timeMs, QByteArrayView message) {
    record(timeMs, {}, message);
}

void StreamRecorder::record(std::string_view venue, QByteArrayView message) {
    record(QDateTime::currentMSecsSinceEpoch(), venue, message);
}

void StreamRecorder::record(qint64 timeMs, std::string_view venue, QByteArrayView message) {
    if (!isRecording())
        return;
    const std::string line =
        formatReplayLine(timeMs, venue, {message.data(), static_cast<std::size_t>(message.size())});
    buffer_.append(line.data(), static_cast<qsizetype>(line.size()));
    if (buffer_.size() >= FlushBytes)
        flush();
    else if (!flushTimer_.isActive())
        flushTimer_.start();
}

void StreamRecorder::flush() {
    flushTimer_.stop();
    if (!isRecording() || buffer_.isEmpty())
        return;
    qsizetype done = 0;
    {
        const SigpipeHeld held;
        while (done < buffer_.size()) {
            const ssize_t n = ::write(fd_, buffer_.constData() + done,
                                      static_cast<std::size_t>(buffer_.size() - done));
            if (n > 0) {
                done += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                break; // a pipe's reader is behind: the rest waits for the next flush
            fail(QStringLiteral("cannot write"), errorText(n == 0 ? EIO : errno));
            return;
        }
    }
    buffer_.remove(0, done);
    if (buffer_.size() > MaxBacklog) {
        fail(QStringLiteral("cannot write"),
             QStringLiteral("the program reading the pipe does not keep up"));
        return;
    }
    if (!buffer_.isEmpty())
        flushTimer_.start();
}

void StreamRecorder::closeFile() {
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
}

void StreamRecorder::fail(const QString& what, const QString& why) {
    const QString reason = QStringLiteral("%1 %2: %3").arg(what, name_, why);
    closeFile();
    buffer_.clear();
    flushTimer_.stop();
    if (reporting_ && onError_)
        onError_(reason);
}

} // namespace tw::replay
