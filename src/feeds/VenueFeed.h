// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One venue's feed: a StreamSession and the venue's adapter. It connects to
// the adapter's endpoint (or the one of [stream.<venue>]), writes the upgrade
// request, sends the subscribe messages once the upgrade is through, keeps
// the connection alive the venue's way, folds fills into taker orders and
// hands them to the pipeline. A feed that hears no trades for longer than its
// venue allows is dead: it is closed and, like any ended connection, tried
// again after the ReconnectPolicy's delay. A venue that ends every connection
// after a while (Binance, 24 h) gets the next one opened a little before: the
// feed switches to it at its first new trade, still takes the old one's late
// trades for a moment, then closes it, and hands on no trade twice. Feeds share nothing, so one
// venue's failures never hold up another's messages.

#include "LiquidationChannel.h"
#include "OrderGrouper.h"
#include "RecentTradeIds.h"
#include "ReconnectPolicy.h"
#include "StreamSession.h"
#include "StreamSink.h"
#include "TakerOrderSink.h"
#include "VenueAdapter.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tw {

class VenueFeed final : public QObject {
public:
    // The next connection opens this long before the venue ends the current
    // one, plus up to RolloverJitterMs later so that clients do not move in step.
    static constexpr int RolloverLeadMs = 10 * 60 * 1000;
    static constexpr int RolloverJitterMs = 60 * 1000;
    // A next connection that failed before it traded is tried again after this.
    static constexpr int NextRetryMs = 60 * 1000;
    // After a switch the old connection stays this long for its late trades.
    static constexpr int DrainMs = 3000;

    enum class State : std::uint8_t { Idle, Connecting, Live, Waiting };
    struct Status {
        State state = State::Idle;
        // Trades came, but when is not known.
        static constexpr qint64 Undated = -1;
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
    // Hands every pending order on now.
    void flushOrders();
    // Sees every message the feed reads as the venue's (a trade repeated by
    // the next connection is not seen twice).
    void setMessageTap(std::function<void(std::string_view)> tap) { tap_ = std::move(tap); }

    // ---- Entry points for tests ----
    // The connection whose trades count.
    StreamSession& session();
    // The one opened ahead of its end, while it has not traded yet.
    StreamSession& nextSession();
    QTimer& rolloverTimer() { return rolloverTimer_; }
    // Opens the next connection now (the rollover timer's end).
    void rollOver();
    QTimer& drainTimer() { return drainTimer_; }
    // Closes the old connection after a switch (the drain timer's end).
    void endDrain();
    QTimer& retryTimer() { return retryTimer_; }
    QTimer& keepAliveTimer() { return keepAliveTimer_; }
    QTimer& silenceTimer() { return silenceTimer_; }
    QTimer& groupTimer() { return groupTimer_; }
    // A pending order waits at most this long for more fills of its taker
    // (the venue's window).
    int groupWindowMs() const { return groupWindowMs_; }
    void silenceTimerFired();
    const ReconnectPolicy& policy() const { return policy_; }
    std::uint64_t unreadable() const { return unreadable_; }

private:
    class Link;
    friend class Link;

    void connected(Link& link);
    void closed(Link& link);
    void handshakeData(Link& link, std::string_view chunk);
    // fromVenue: read from the connection, not replayed.
    void message(Link& link, std::string_view text, bool fromVenue = true);
    void readDone();

    void open(Link& link);
    void goLive(Link& link);
    void switchTo(Link& link);
    void armRollover(const Link& link);
    // Drops the fills already handed on when two connections overlap (the
    // next one, the old one draining); false when nothing is left of the message.
    bool dropRepeats(const Link& link);
    void remember(const venues::TakerFill& fill);
    void setState(State state);
    void sendKeepAlive();
    void handOn(std::vector<TakerOrder>& orders);
    void groupTimerFired();
    void armGroupTimer();

    std::unique_ptr<venues::VenueAdapter> adapter_;
    std::optional<venues::LiquidationChannel> liquidations_;
    venues::Endpoint endpoint_;
    std::vector<std::string> symbols_;
    venues::TakerOrderSink& orders_;
    venues::KeepAlive keepAlive_;
    int groupWindowMs_;
    // Two connections, so the next can open before the venue ends the current one.
    std::array<std::unique_ptr<Link>, 2> links_;
    std::size_t active_ = 0;
    ReconnectPolicy policy_;
    venues::OrderGrouper grouper_;
    RecentTradeIds handedOn_;
    std::vector<venues::TakerFill> fills_;
    std::vector<TakerOrder> done_;
    std::function<void(std::string_view)> tap_;
    QElapsedTimer clock_; // stamps pending orders
    std::int64_t groupDueMs_ = 0;
    QTimer retryTimer_;
    QTimer keepAliveTimer_;
    QTimer silenceTimer_;
    QTimer groupTimer_;
    QTimer rolloverTimer_;
    QTimer drainTimer_;
    QElapsedTimer sinceLive_; // since the last trade message
    QString closeReason_;     // set when we end the connection ourselves
    bool stopped_ = true;
    std::uint64_t unreadable_ = 0;
    Status status_;
};

QString feedStateText(const VenueFeed::Status& status, qint64 nowMs);

} // namespace tw
