// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>

namespace tw::replay {

// Appends every message of the stream to a file, one line each, prefixed with
// its receive time. Lines are buffered and reach the file at least once a
// second and when the recorder ends. A failing file is reported once and ends
// the recording; the stream goes on regardless. A named pipe is written
// without waiting: one nobody reads fails at once, and a slow reader gets the
// lines at the next flush, until it falls MaxBacklog behind.
class StreamRecorder final : public QObject {
    Q_OBJECT
public:
    using ErrorHandler = std::function<void(const QString& reason)>;

    static constexpr int FlushIntervalMs = 1000;
    static constexpr qsizetype FlushBytes = 64 * 1024;
    static constexpr qsizetype MaxBacklog = 16 * 1024 * 1024;

    explicit StreamRecorder(ErrorHandler onError, QObject* parent = nullptr);
    ~StreamRecorder() override;

    // Opens path for appending; on failure reports through the handler.
    bool start(const std::filesystem::path& path);
    bool start(const QString& path);
    bool isRecording() const { return fd_ >= 0; }

    void record(QByteArrayView message); // stamped with the current time
    void record(qint64 timeMs, QByteArrayView message);
    // A message of another venue than BitMEX, which the line names.
    void record(std::string_view venue, QByteArrayView message);
    void record(qint64 timeMs, std::string_view venue, QByteArrayView message);
    // Writes out the buffer now.
    void flush();

private:
    void fail(const QString& what, const QString& why);
    void closeFile();

    ErrorHandler onError_;
    int fd_ = -1;
    QString name_;
    QByteArray buffer_;
    QTimer flushTimer_;
    bool reporting_ = true; // off while being destroyed
};

} // namespace tw::replay
