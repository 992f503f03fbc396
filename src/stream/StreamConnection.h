// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The stream's handlers: connect and reconnect, the upgrade request, the
// handshake watcher and the trade message reader. They own the session and
// the reconnect timer, read and write the monitor state, and reach the window
// only through its StreamView.

#include "AppConfig.h"
#include "BitmexAdapter.h"
#include "JsonReader.h"
#include "LiquidationChannel.h"
#include "MonitorState.h"
#include "Platform.h"
#include "StreamSession.h"
#include "StreamSink.h"
#include "StreamView.h"
#include "TakerFill.h"
#include "TakerOrderSink.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tw {

// A QObject so that its timer can be found among the window's children.
class StreamConnection final : public QObject, public StreamSink {
public:
    StreamConnection(Platform& platform, StreamConfig config, MonitorState& state, StreamView& view,
                     QObject* parent = nullptr);
    StreamConnection(const StreamConnection&) = delete;
    StreamConnection& operator=(const StreamConnection&) = delete;

    // 10 s between a closed session and the next attempt.
    QTimer* const BitmexReconnect;

    // ---- Stream connection ----
    void btnConnectClick(QObject* Sender);
    void BitmexReconnectTimer(QObject* Sender);
    void WebSocketsSessionConnected(std::uint16_t ErrCode) override;
    void HandshakeDataAvailable(std::string_view chunk) override;
    void WebSocketsSessionClosed(std::uint16_t ErrCode) override;
    void WebSocketsError() override;
    void WebSocketsException(const std::exception& SocExcept) override;

    // ---- Trade message reader ----
    void WebSocketsDataAvailable(std::string_view text) override;
    bool PrepareJson(QByteArray& Text);

    StreamSession& session() { return session_; }
    // Where the reader hands each message's taker order; none: nowhere.
    void setOrderSink(venues::TakerOrderSink* orders) { orders_ = orders; }
    // The followed BitMEX markets. With one and no other market followed
    // (the sink says), every trade message is its order, counted in
    // contracts whatever symbol it names, as the reader always has;
    // otherwise each message names its own, and one of a market not
    // followed counts for nothing: no price, no gauge step, no order.
    void setMarketSymbols(std::vector<std::string> symbols);
    // Also subscribes to these markets' liquidations and hands them to `sink`.
    void followLiquidations(std::vector<std::string> symbols, venues::LiquidationSink& sink);

private:
    class ReaderSteps;
    // What a message beside other markets is to them, by its first trade.
    struct MessageMarket {
        bool followed = false;
        bool counted = false; // moves the gauge
        bool shown = false;   // shows its price
    };
    bool shown() const {
        return !orders_ || orders_->showsPriceOf(venues::BitmexAdapter::Id, symbol_);
    }
    bool counted() const {
        return !orders_ || orders_->countsOrdersOf(venues::BitmexAdapter::Id, symbol_);
    }
    // The one market's path: every trade message counts for it.
    bool alone() const;
    MessageMarket marketOf(const json::Value& firstTrade) const;

    // What "Connect" and the reconnect tick share: a fresh attempt from the handshake.
    void StartAttempt();

    Platform& platform_;
    StreamConfig config_;
    MonitorState& state_;
    StreamView& view_;
    StreamSession session_;
    json::Document json_;
    std::vector<venues::TakerFill> fills_;
    std::optional<venues::LiquidationChannel> liquidations_;
    QString streamTarget() const;
    venues::TakerOrderSink* orders_ = nullptr;
    std::string symbol_ = "XBTUSD"; // the price and the gauge belong to it
    std::vector<std::string> symbols_;
    bool oneSymbol_ = true;
};

} // namespace tw
