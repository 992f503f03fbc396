#pragma once

// One venue's feed: a StreamSession and the venue's adapter. It connects to
// the adapter's endpoint (or the one of [stream.<venue>]), writes the upgrade
// request, sends the subscribe messages once the upgrade is through, keeps
// the connection alive the venue's way, folds fills into taker orders and
// hands them to the pipeline. A feed that hears no trades for longer than its
// venue allows is dead: it is closed and, like any ended connection, tried
// again after the ReconnectPolicy's delay. Feeds share nothing, so one
// venue's failures never hold up another's messages.

#include "LiquidationParser.h"
#include "OrderGrouper.h"
#include "ReconnectPolicy.h"
#include "StreamSession.h"
#include "StreamSink.h"
#include "TakerOrderSink.h"
#include "VenueAdapter.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tw {

class VenueFeed final : public QObject, public StreamSink {
public:
    // A pending order waits at most this long for more fills of its taker.
    static constexpr int GroupWindowMs = 5;

    enum class State : std::uint8_t { Idle, Connecting, Live, Waiting };
    struct Status {
        State state = State::Idle;
        qint64 lastMessageMs = 0; // Unix ms of the last trade message; 0: none yet
        QString reason;           // why the last connection ended
        qint64 nextAttemptMs = 0; // Unix ms of the next attempt while waiting
    };

    VenueFeed(std::unique_ptr<venues::VenueAdapter> adapter, venues::Endpoint endpoint,
              const QString& caFile, std::vector<std::string> symbols,
              venues::TakerOrderSink& orders, QObject* parent = nullptr);
    ~VenueFeed() override;
    VenueFeed(const VenueFeed&) = delete;
    VenueFeed& operator=(const VenueFeed&) = delete;

    const venues::VenueAdapter& adapter() const { return *adapter_; }
    const venues::Endpoint& endpoint() const { return endpoint_; }
    const std::vector<std::string>& symbols() const { return symbols_; }
    const Status& status() const { return status_; }
    // Called after every change of status().
    std::function<void()> statusChanged;

    // Also follows the liquidation channel of these markets (some of
    // symbols()) and hands what it reads to `sink`; before start().
    void followLiquidations(std::unique_ptr<venues::LiquidationParser> parser,
                            std::vector<std::string> symbols, venues::LiquidationSink& sink);

    // Connects now (also while waiting); a running attempt goes on.
    void start();
    // Ends the connection and every retry.
    void stop();

    // A message from elsewhere (a replay), read as one from the venue.
    void deliverMessage(std::string_view message);
    // Hands a pending order on now (the group window's end).
    void flushOrders();

    // ---- Entry points for tests ----
    StreamSession& session() { return session_; }
    QTimer& retryTimer() { return retryTimer_; }
    QTimer& keepAliveTimer() { return keepAliveTimer_; }
    QTimer& silenceTimer() { return silenceTimer_; }
    QTimer& groupTimer() { return groupTimer_; }
    void silenceTimerFired();
    const ReconnectPolicy& policy() const { return policy_; }
    std::uint64_t unreadable() const { return unreadable_; }

private:
    // StreamSink
    void WebSocketsSessionConnected(std::uint16_t ErrCode) override;
    void WebSocketsSessionClosed(std::uint16_t ErrCode) override;
    void HandshakeDataAvailable(std::string_view chunk) override;
    void WebSocketsDataAvailable(std::string_view text) override;
    void WebSocketsError() override {}
    void WebSocketsException(const std::exception&) override {}

    void setState(State state);
    void sendKeepAlive();
    void handOn(std::vector<TakerOrder>& orders);

    bool readLiquidations(std::string_view text);

    std::unique_ptr<venues::VenueAdapter> adapter_;
    std::unique_ptr<venues::LiquidationParser> liquidationParser_;
    std::vector<std::string> liquidationSymbols_;
    venues::LiquidationSink* liquidationSink_ = nullptr;
    std::vector<Liquidation> liquidations_;
    venues::Endpoint endpoint_;
    std::vector<std::string> symbols_;
    venues::TakerOrderSink& orders_;
    venues::KeepAlive keepAlive_;
    StreamSession session_;
    ReconnectPolicy policy_;
    venues::OrderGrouper grouper_;
    std::vector<venues::TakerFill> fills_;
    std::vector<TakerOrder> done_;
    QTimer retryTimer_;
    QTimer keepAliveTimer_;
    QTimer silenceTimer_;
    QTimer groupTimer_;
    QElapsedTimer sinceLive_; // since the last trade message
    QString closeReason_;     // set when we end the connection ourselves
    bool stopped_ = true;
    bool tradedThisConnection_ = false;
    std::uint64_t unreadable_ = 0;
    Status status_;
};

QString feedStateText(const VenueFeed::Status& status, qint64 nowMs);

} // namespace tw
