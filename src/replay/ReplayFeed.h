// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ReplaySource.h"
#include "StreamRecorder.h"

#include <QByteArray>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace tw {

// What --record and --replay add to the exchange stream: a copy of every
// message on disk, or a file played in place of the exchange.
class ReplayFeed {
public:
    // Adds a one-sentence row to the event list.
    using AddRow = std::function<void(const QString& sentence)>;
    // Hands one message to the trade reader as if the exchange had sent it.
    // venue: what the line names, empty or "bitmex" for BitMEX.
    using Deliver = std::function<void(const QByteArray& venue, const QByteArray& message)>;

    explicit ReplayFeed(AddRow addRow);
    ReplayFeed(const ReplayFeed&) = delete;
    ReplayFeed& operator=(const ReplayFeed&) = delete;

    // A file that cannot be opened or written gives one row and ends the
    // recording; the stream goes on.
    void startRecording(const std::filesystem::path& path);
    bool recording() const { return recorder_ && recorder_->isRecording(); }
    void record(std::string_view message);
    void record(std::string_view venue, std::string_view message);
    // Writes what the recorder still holds (at a clean exit).
    void flushRecording();

    // Once per replay, after its row: true when it played to its end, false
    // when the file could not be read (at the start or on the way).
    using Ended = std::function<void(bool played)>;
    // The exchange is not connected for the whole run.
    void startReplay(const std::filesystem::path& path, double speed, Deliver deliver,
                     Ended ended = {});
    bool replayMode() const { return source_ != nullptr; }
    bool replaying() const { return source_ && source_->isPlaying(); }
    replay::ReplaySource* source() const { return source_.get(); }

private:
    AddRow addRow_;
    std::unique_ptr<replay::StreamRecorder> recorder_;
    std::unique_ptr<replay::ReplaySource> source_;
};

} // namespace tw
