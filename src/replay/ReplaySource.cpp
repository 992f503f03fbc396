// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplaySource.h"

#include "ReplayLine.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::replay {

namespace {

// Plays a file or pipe into the sink by way of a byte buffer, a line parser and a pacer. The
// single-shot timer drives playDue(), which takes one line at a time from readNext(), waits until
// it is due and hands it on. A regular file is read when a line is needed, while a pipe is read
// when its notifier fires. The open descriptor is the playing state: finish() closes it and emits
// finished(), whether the input ended, a read failed or stop() was called.
constexpr qsizetype ChunkBytes = 64 * 1024;

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

ReplaySource::ReplaySource(Sink sink, QObject* parent)
    : ReplaySource(VenueSink([sink = std::move(sink)](
                                 const QByteArray&, const QByteArray& message) { sink(message); }),
                   parent) {}

ReplaySource::ReplaySource(VenueSink sink, QObject* parent)
    : QObject(parent), sink_(std::move(sink)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &ReplaySource::playDue);
}

ReplaySource::~ReplaySource() {
    readable_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

bool ReplaySource::start(const QString& path, double speed) {
    return start(std::filesystem::path(QFile::encodeName(path).toStdString()), speed);
}

bool ReplaySource::start(const std::filesystem::path& path, double speed) {
    // A replay still running ends first, with its own finished() and count, before any of its
    // state is replaced.
    stop();
    name_ = QDir::toNativeSeparators(QFile::decodeName(path.c_str()));
    const auto refuse = [this](const QString& why) {
        emit failed(QStringLiteral("cannot read %1: %2").arg(name_, why));
        return false;
    };
    // Without O_NONBLOCK, opening a named pipe waits for its writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return refuse(errorText(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        // The error is saved before close(), which may overwrite errno. A directory opens without
        // an error, so it gets EISDIR here.
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        return refuse(errorText(error));
    }
    fd_ = fd;
    pipe_ = !S_ISREG(info.st_mode);
    atEnd_ = false;
    waiting_ = false;
    buffer_.clear();
    consumed_ = 0;
    if (pipe_) {
        // Before its writer comes a pipe reads as ended; only the notifier
        // tells when there is something, or when the writer has gone.
        readable_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        connect(readable_.get(), &QSocketNotifier::activated, this, &ReplaySource::readAvailable);
    }
    // A new pacer makes the first line due at 0 again, measured on the clock restarted below.
    pacer_.emplace(speed);
    played_ = 0;
    hasNext_ = false;
    clock_.start();
    emit started(name_);
    timer_.start(0);
    return true;
}

void ReplaySource::stop() {
    if (isPlaying())
        finish();
}

bool ReplaySource::readChunk() {
    // Played bytes are cut off only once they fill at least half the buffer, so a cut never moves
    // more bytes than it drops: with 40000 of 70000 played, 30000 move. Cutting after each line
    // would move the whole rest every time.
    if (consumed_ > 0 && consumed_ * 2 >= buffer_.size()) {
        buffer_.remove(0, consumed_);
        consumed_ = 0;
    }
    const qsizetype before = buffer_.size();
    buffer_.resize(before + ChunkBytes);
    ssize_t n = -1;
    do
        n = ::read(fd_, buffer_.data() + before, ChunkBytes);
    while (n < 0 && errno == EINTR);
    buffer_.resize(before + std::max<ssize_t>(n, 0));
    if (n == 0)
        atEnd_ = true;
    // EAGAIN means that a pipe is empty for now. The call then returns false with atEnd_ unset,
    // which is neither an error nor the end.
    if (n < 0 && errno != EAGAIN) {
        emit failed(QStringLiteral("cannot read %1: %2").arg(name_, errorText(errno)));
        atEnd_ = true;
        return false;
    }
    return n > 0;
}

void ReplaySource::readAvailable() {
    while (wantsMore() && readChunk()) {
    }
    // Full or ended: the writer waits, or there is nothing more to hear.
    readable_->setEnabled(wantsMore());
    // playDue() had run out of whole lines and left no timer running. It is woken after an end or
    // an error too, since only it plays the rest and finishes.
    if (waiting_) {
        waiting_ = false;
        timer_.start(0);
    }
}

bool ReplaySource::wantsMore() const {
    // Past the read-ahead only while no whole line is in.
    return !atEnd_ &&
           (buffer_.size() - consumed_ < MaxReadAhead || buffer_.indexOf('\n', consumed_) < 0);
}

ReplaySource::Next ReplaySource::readNext() {
    for (;;) {
        const qsizetype end = buffer_.indexOf('\n', consumed_);
        // At the end of the input, a last line without a line end still counts as a line.
        if (end >= 0 || (atEnd_ && consumed_ < buffer_.size())) {
            const qsizetype stop = end >= 0 ? end + 1 : buffer_.size();
            const std::string_view line(buffer_.constData() + consumed_,
                                        static_cast<std::size_t>(stop - consumed_));
            consumed_ = stop;
            // Taking a line may make room again after the read-ahead was full and the notifier
            // switched off.
            if (pipe_ && !readable_->isEnabled() && wantsMore())
                readable_->setEnabled(true);
            const auto parsed = parseReplayLine(line);
            if (!parsed)
                continue; // blank line
            // Copied, because the parsed views point into buffer_, which the next read may move or
            // resize.
            next_ =
                QByteArray(parsed->message.data(), static_cast<qsizetype>(parsed->message.size()));
            nextVenue_ =
                QByteArray(parsed->venue.data(), static_cast<qsizetype>(parsed->venue.size()));
            nextDue_ = pacer_->dueAt(parsed->timeMs);
            return Next::Line;
        }
        if (atEnd_)
            return Next::End;
        if (pipe_) {
            readable_->setEnabled(true);
            return Next::Waiting;
        }
        readChunk();
    }
}

void ReplaySource::playDue() {
    QElapsedTimer batch;
    batch.start();
    int inBatch = 0;
    for (;;) {
        if (!hasNext_) {
            const Next next = readNext();
            if (next == Next::Waiting) {
                waiting_ = true;
                return;
            }
            if (next == Next::End) {
                finish();
                return;
            }
            hasNext_ = true;
        }
        const double wait = nextDue_ - static_cast<double>(clock_.elapsed());
        if (wait > 0.0) {
            // Due times are capped by the pacer; the cap here keeps the
            // timer's int interval safe whatever the clock did.
            timer_.start(static_cast<int>(std::ceil(std::min(wait, ReplayPacer::MaxWaitMs))));
            return;
        }
        // The line in hand stays in next_ with hasNext_ set, so the next turn plays it without
        // reading another.
        if (inBatch == BatchMessages || batch.elapsed() >= BatchMs) {
            timer_.start(0); // let the event loop breathe
            return;
        }
        // Taken out and counted before the sink runs: a sink that calls stop() clears next_ and
        // emits finished(), whose count must include this message.
        const QByteArray message = std::move(next_);
        const QByteArray venue = std::move(nextVenue_);
        hasNext_ = false;
        ++played_;
        ++inBatch;
        sink_(venue, message);
        if (!isPlaying())
            return; // the sink stopped us
    }
}

void ReplaySource::finish() {
    timer_.stop();
    // The notifier goes before its descriptor is closed, so that it never watches a closed or
    // reused number.
    readable_.reset();
    ::close(std::exchange(fd_, -1));
    hasNext_ = false;
    waiting_ = false;
    next_.clear();
    buffer_.clear();
    consumed_ = 0;
    emit finished(played_);
}

} // namespace tw::replay
