// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ReplayPacer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace tw::replay {

// Plays a recording (or a plain capture) into a sink as if the messages
// arrived from the exchange: at the recorded pace divided by the speed,
// bare lines at 10 per second, or at speed 0 as fast as the event loop
// allows while its other timers and events still run between batches.
// A pipe (a named pipe, `<(cat file)`) plays what arrives, as it arrives,
// until its writer closes it; nothing ever waits for a writer.
class ReplaySource final : public QObject {
    Q_OBJECT
public:
    using Sink = std::function<void(const QByteArray& message)>;
    // The venue a line names; empty for BitMEX's lines, which name none.
    using VenueSink = std::function<void(const QByteArray& venue, const QByteArray& message)>;

    // At speed 0 at most this many messages, or this much time, per turn of
    // the event loop.
    static constexpr int BatchMessages = 256;
    static constexpr int BatchMs = 5;
    // Read ahead of the pace from a pipe; its writer waits beyond this.
    static constexpr qsizetype MaxReadAhead = 1 << 20;

    explicit ReplaySource(Sink sink, QObject* parent = nullptr);
    explicit ReplaySource(VenueSink sink, QObject* parent = nullptr);
    ~ReplaySource() override;

    // Opens path and starts playing on the next turn of the event loop.
    // False (and failed()) when the file cannot be read.
    bool start(const std::filesystem::path& path, double speed);
    bool start(const QString& path, double speed);
    void stop(); // ends early; finished() follows
    bool isPlaying() const { return fd_ >= 0; }
    qint64 messagesPlayed() const { return played_; }

signals:
    void started(const QString& path);
    void finished(qint64 messagesPlayed);
    void failed(const QString& reason);

private:
    enum class Next { Line, Waiting, End };
    void playDue();
    Next readNext();  // fills next_ and nextDue_
    bool readChunk(); // false on a read error (reported)
    void readAvailable();
    bool wantsMore() const;
    void finish();

    VenueSink sink_;
    int fd_ = -1;
    QString name_;
    bool pipe_ = false;
    bool atEnd_ = false;
    bool waiting_ = false;
    std::unique_ptr<QSocketNotifier> readable_;
    QByteArray buffer_;
    qsizetype consumed_ = 0;
    QTimer timer_;
    QElapsedTimer clock_;
    std::optional<ReplayPacer> pacer_;
    QByteArray next_;
    QByteArray nextVenue_;
    double nextDue_ = 0.0;
    bool hasNext_ = false;
    qint64 played_ = 0;
};

} // namespace tw::replay
