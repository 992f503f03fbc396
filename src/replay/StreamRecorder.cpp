#include "StreamRecorder.h"

#include "ReplayLine.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace tw::replay {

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
}

bool StreamRecorder::start(const QString& path) {
    flush();
    file_.close();
    file_.setFileName(path);
    // Unbuffered: our own buffer decides when bytes are written, so that a
    // write error shows at once.
    // Devices such as a pipe cannot be appended to, only written.
    const QFileInfo info(path);
    const auto mode = !info.exists() || info.isFile() ? QIODevice::Append : QIODevice::WriteOnly;
    if (!file_.open(QIODevice::WriteOnly | mode | QIODevice::Unbuffered)) {
        fail(QStringLiteral("cannot open"));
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
    if (!file_.isOpen())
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
    if (!file_.isOpen() || buffer_.isEmpty())
        return;
    qsizetype done = 0;
    while (done < buffer_.size()) {
        const qint64 n = file_.write(buffer_.constData() + done, buffer_.size() - done);
        if (n <= 0) {
            fail(QStringLiteral("cannot write"));
            return;
        }
        done += n;
    }
    buffer_.clear();
}

void StreamRecorder::fail(const QString& what) {
    const QString reason =
        QStringLiteral("%1 %2: %3")
            .arg(what, QDir::toNativeSeparators(file_.fileName()), file_.errorString());
    file_.close();
    buffer_.clear();
    flushTimer_.stop();
    if (reporting_ && onError_)
        onError_(reason);
}

} // namespace tw::replay
