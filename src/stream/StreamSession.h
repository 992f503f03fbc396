// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One TLS WebSocket connection to the stream host: the session owns its
// socket and TLS context, what one connection attempt needs (the upgrade
// answer, the frame decoder, writes waiting for the TLS channel, the upgrade
// and keepalive timers) and pushes every state change and every chunk to its
// sink: the raw bytes while the upgrade answer is awaited, then one call per
// text message. It knows nothing of widgets.

#include "AppConfig.h"
#include "FrameDecoder.h"
#include "StreamSink.h"
#include "Upgrade.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tw {

class StreamSession final : public ws::FrameSink {
public:
    static constexpr int UpgradeTimeoutMs = 10000; // TCP connected, no switch yet
    static constexpr int ReconnectIntervalMs = 10000;
    // The longest pause a server's Retry-After can ask of us.
    static constexpr int MaxRetryAfterMs = 3600 * 1000;
    static constexpr int IdleTimeoutMs = 5000; // silence before a ping, and after it
    static constexpr std::size_t ReadBlockSize = 64 * 1024;

    StreamSession(StreamSink& sink, const StreamConfig& config);
    ~StreamSession() override;
    StreamSession(const StreamSession&) = delete;
    StreamSession& operator=(const StreamSession&) = delete;

    // ---- Socket operations the handlers rely on ----
    // The socket (WebSockets) and its TLS context (BitmexContext). The context
    // is built on first use: loading the system's roots takes longer than
    // showing the window.
    // The socket is made on first use too: making one loads the TLS library.
    QSslSocket& socket();
    const QSslConfiguration& context();
    bool contextBuilt() const { return context_.has_value(); }
    // Off: chunks go to HandshakeDataAvailable; on: messages go to WebSocketsDataAvailable.
    void setReading(bool on);
    bool reading() const { return reading_; }
    // After the request: the stream past the upgrade answer is cut into messages.
    void setFraming(bool on);
    bool framing() const { return framing_; }
    // The next attempt uses the TLS context (a running attempt keeps its own);
    // the socket gets it once the TCP connection stands, before the handshake.
    void applyContext();
    void setAddress(const QString& host, quint16 port);
    // Starts an attempt and returns at once; on a busy socket the error
    // handler runs and the running attempt goes on.
    void connectSocket();
    // Queued until the TLS channel is up and the certificate names the host;
    // without an attempt the error handler runs.
    void writeText(std::string_view text);
    // A text message to the server, masked; dropped without an open channel.
    void sendText(std::string_view text);
    // A ping frame to the server (the pong is any answer).
    void sendPing();
    // Ends the connection at once; the closed notification follows.
    void closeNow();
    // The HTTP status of the last upgrade answer, 0 before one.
    int answerStatus() const { return answer_.statusCode(); }
    std::optional<std::int64_t> retryAfterSecs() const { return retryAfterSecs_; }
    // The watcher's question: does the chunk complete an upgrade answer that
    // lets the stream be read? The bytes after the answer go to the reader.
    bool upgradeAnswerSeen(std::string_view chunk);
    // How long to wait before the next attempt: the fixed interval, or longer
    // when the last answer was 429 or 503 with Retry-After (at most an hour).
    int retryDelayMs() const;

    struct Counters {
        std::uint64_t messages = 0;      // text messages handed to the sink
        std::uint64_t tradeMessages = 0; // read to the end, hand-over done
        std::uint64_t unreadable = 0;    // written to the diagnostic file
        std::int64_t contracts = 0;      // sum of the trade messages' totals
        std::int32_t lastTotal = 0;      // the last trade message's total
        std::uint64_t bytes = 0;         // received, answer and frames
    };
    Counters& counters() { return counters_; }

    // ---- State, and entry points for tests and benchmarks ----
    bool attemptActive() const { return attemptActive_; }
    bool encrypted() const { return encrypted_; }
    ws::Violation lastViolation() const { return lastViolation_; }
    QTimer& upgradeTimer() { return upgradeTimer_; }
    QTimer& idleTimer() { return idleTimer_; }
    // What the timers do when they fire.
    void upgradeTimeout();
    void idleTimeout();
    // Fires IdleTimeoutMs after the timer was armed; the silence may be shorter.
    void idleTimerFired();
    // Bytes as if read from the socket.
    void processIncoming(std::string_view bytes);
    // Sees every text message from the exchange before the reader does.
    void setMessageTap(std::function<void(std::string_view)> tap) { tap_ = std::move(tap); }
    // A message from elsewhere (a replay), read as one from the exchange.
    void deliverMessage(std::string_view payload);

private:
    // ws::FrameSink
    bool onTextMessage(std::string_view payload) override;
    bool onControlFrame(ws::Opcode opcode, std::string_view payload) override;

    void onConnected();
    void onEncrypted();
    void onReadyRead();
    void onStateChanged(QAbstractSocket::SocketState state);
    void endAttempt(std::uint64_t generation);
    // Runs one call of the sink; what escapes it goes to WebSocketsException.
    template <typename Call> void deliver(Call call);
    void sendFrame(ws::Opcode opcode, std::string_view payload);
    void closeWithStatus(std::uint16_t code);
    void abortConnection();
    bool peerCertificateNamesHost() const;

    StreamSink& sink_;
    std::unique_ptr<QSslSocket> socket_;
    QString caFile_;
    std::optional<QSslConfiguration> context_;
    bool contextWanted_ = false;
    QObject receiver_; // receiver of every connection: gone first with the session
    bool reading_ = false;
    bool framing_ = false;
    QString host_;
    quint16 port_ = 443;

    bool attemptActive_ = false;
    bool connectedNotified_ = false;
    bool encrypted_ = false;
    bool closing_ = false;
    bool pingOutstanding_ = false;
    std::uint64_t generation_ = 0;
    std::uint16_t lastErrorCode_ = 0;
    std::vector<QByteArray> pendingWrites_;

    ws::UpgradeAnswer answer_;
    std::optional<std::int64_t> retryAfterSecs_;
    ws::FrameDecoder decoder_;
    ws::Violation lastViolation_ = ws::Violation::None;
    std::vector<char> readBuffer_;

    QTimer upgradeTimer_;
    QTimer idleTimer_;
    QElapsedTimer lastHeard_; // restarting the timer per chunk costs a timer id each time
    Counters counters_;
    std::function<void(std::string_view)> tap_;
};

} // namespace tw
