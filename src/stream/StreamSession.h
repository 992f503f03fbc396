#pragma once

// The stream socket's layer under the main window's handlers: it drives
// WebSockets (a QSslSocket), holds what one connection attempt needs (the
// upgrade answer, the frame decoder, writes waiting for the TLS channel, the
// upgrade and keepalive timers) and calls the installed data handler once
// per chunk: the raw bytes while the upgrade answer is awaited, then one
// call per text message.

#include "FrameDecoder.h"
#include "JsonReader.h"
#include "Upgrade.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

class TfrmMain;

namespace tw {

class StreamSession final : public ws::FrameSink {
public:
    using DataHandler = void (TfrmMain::*)(QObject* Sender, std::uint16_t ErrCode);

    static constexpr int UpgradeTimeoutMs = 10000; // TCP connected, no switch yet
    static constexpr int ReconnectIntervalMs = 10000;
    // The longest pause a server's Retry-After can ask of us.
    static constexpr int MaxRetryAfterMs = 3600 * 1000;
    static constexpr int IdleTimeoutMs = 5000; // silence before a ping, and after it
    static constexpr std::size_t ReadBlockSize = 64 * 1024;
    // Caption and price pane change at most this often (20 per second).
    static constexpr int DisplayIntervalMs = 50;

    explicit StreamSession(TfrmMain& form);
    ~StreamSession() override;
    StreamSession(const StreamSession&) = delete;
    StreamSession& operator=(const StreamSession&) = delete;

    // ---- Socket operations the handlers rely on ----
    void setDataHandler(DataHandler handler);
    DataHandler dataHandler() const { return handler_; }
    // After the request: the stream past the upgrade answer is cut into messages.
    void setFraming(bool on);
    bool framing() const { return framing_; }
    // Gives WebSockets the TLS context (a running attempt keeps its own).
    void applyContext();
    void setAddress(const QString& host, quint16 port);
    // Starts an attempt and returns at once; on a busy socket the error
    // handler runs and the running attempt goes on.
    void connectSocket();
    // Queued until the TLS channel is up and the certificate names the host;
    // without an attempt the error handler runs.
    void writeText(std::string_view text);
    // The pending chunk; a second call gives nothing until the next one.
    QByteArray receiveText();
    // The watcher's question: does the chunk complete an upgrade answer that
    // lets the stream be read? The bytes after the answer go to the reader.
    bool upgradeAnswerSeen(const QByteArray& chunk);
    // How long to wait before the next attempt: the fixed interval, or longer
    // when the last answer was 429 or 503 with Retry-After (at most an hour).
    int retryDelayMs() const;

    // ---- For the trade reader ----
    json::Document& json() { return json_; }
    // Caption and price pane follow the last trade at the next turn of the
    // event loop, at most every DisplayIntervalMs; nobody reads them faster.
    void showCaptionPrice(std::string_view priceText);
    void showMarketPrice(std::int64_t price);
    void flushDisplay();

    struct Counters {
        std::uint64_t messages = 0;      // text messages handed to the data handler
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
    // Runs a notification handler; what escapes it goes to the exception handler.
    void callHandler(DataHandler handler, std::uint16_t errCode);
    void sendFrame(ws::Opcode opcode, std::string_view payload);
    void closeWithStatus(std::uint16_t code);
    void abortConnection();
    void scheduleDisplay();
    bool peerCertificateNamesHost() const;

    TfrmMain& form_;
    QObject context_; // receiver of every connection: gone with the session
    DataHandler handler_;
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
    std::string_view pending_;
    std::vector<char> readBuffer_;

    QTimer upgradeTimer_;
    QTimer idleTimer_;
    QTimer flushTimer_;
    QElapsedTimer sinceFlush_;
    std::array<char, 64> caption_{};
    std::size_t captionLength_ = 0;
    bool captionPending_ = false;
    std::int64_t marketPrice_ = 0;
    bool marketPricePending_ = false;

    json::Document json_;
    Counters counters_;
    std::function<void(std::string_view)> tap_;
};

} // namespace tw
