// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplayFeed.h"

#include "Counted.h"

#include <QDir>
#include <QFile>
#include <memory>
#include <utility>

namespace tw {

// Connects a stream recorder and a replay source to the event list. Recording passes messages to
// the recorder, and those that come before startRecording() are dropped. Replay runs the other
// way: the source hands messages to the caller's Deliver, and its signals become rows and one
// final call of Ended.
ReplayFeed::ReplayFeed(AddRow addRow) : addRow_(std::move(addRow)) {}

void ReplayFeed::startRecording(const std::filesystem::path& path) {
    recorder_ = std::make_unique<replay::StreamRecorder>(
        [this](const QString& reason) { addRow_(QStringLiteral("Recording stopped: ") + reason); });
    recorder_->start(path);
}

void ReplayFeed::record(std::string_view message) {
    if (recorder_)
        recorder_->record(QByteArrayView(message.data(), static_cast<qsizetype>(message.size())));
}

void ReplayFeed::flushRecording() {
    if (recorder_)
        recorder_->flush();
}

void ReplayFeed::record(std::string_view venue, std::string_view message) {
    if (recorder_)
        recorder_->record(venue,
                          QByteArrayView(message.data(), static_cast<qsizetype>(message.size())));
}

void ReplayFeed::startReplay(const std::filesystem::path& path, double speed, Deliver deliver,
                             Ended ended) {
    source_ = std::make_unique<replay::ReplaySource>(std::move(deliver));
    const QString name = QDir::toNativeSeparators(QFile::decodeName(path.c_str()));
    // A read error on the way is followed by finished(): the end is told once.
    auto end = std::make_shared<Ended>(std::move(ended));
    // Both handlers below share one callback, which is emptied before it is called. After a read
    // error on the way, failed() takes it with false, and the finished() that follows adds its row
    // but finds nothing left to call.
    const auto tell = [end](bool played) {
        if (*end)
            std::exchange(*end, {})(played);
    };
    QObject::connect(source_.get(), &replay::ReplaySource::started, source_.get(),
                     [this, name] { addRow_(QStringLiteral("Replay started: ") + name); });
    QObject::connect(
        source_.get(), &replay::ReplaySource::finished, source_.get(),
        [this, name, tell](qint64 played) {
            addRow_(QStringLiteral("Replay ended: %1 played from %2")
                        .arg(counted(played, u"message", u"messages"), name));
            tell(true);
        });
    QObject::connect(source_.get(), &replay::ReplaySource::failed, source_.get(),
                     [this, tell](const QString& reason) {
                         addRow_(QStringLiteral("Replay failed: ") + reason);
                         tell(false);
                     });
    // Started last because start() emits started() or failed() before it returns; a handler
    // connected afterwards would miss the row for a file that cannot be opened.
    source_->start(path, speed);
}

} // namespace tw
