// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A venue on 127.0.0.1 for the feeds' end-to-end tests: a TLS WebSocket
// server (Qt's own, so the feed meets a WebSocket implementation other than
// ours) that speaks one venue's subscribe and keep-alive, and sends that
// venue's trade frames on demand.
//   bitmex    the market in the request target, nothing else
//   binance   markets in the request target; pings every pingEveryMs
//   bybit     {"op":"subscribe"} answered, {"op":"ping"} answered with a pong
//   okx       {"op":"subscribe"} answered, "ping" answered with "pong"
//   coinbase  market_trades answered with its subscriptions and a snapshot
//             (holding a whale-sized past trade); heartbeats every pingEveryMs
//   hyperliquid {"method":"subscribe"} answered, then recent trades (a
//             whale-sized one among them); {"method":"ping"} answered
//   bitget    {"op":"subscribe"} answered, then a snapshot of past trades
//             (a whale-sized one among them); "ping" answered with "pong"
//   deribit   public/subscribe and public/set_heartbeat answered; then a
//             test_request every pingEveryMs, answered by public/test, and
//             the connection closed after MaxUnansweredTests without one
//   krakenfutures  info on connect; trade subscribe answered, then a
//             trade_snapshot (holding a whale-sized past trade); the feed's
//             WebSocket pings are answered by the server's own pongs

#include "TakerOrder.h"
#include "TestCertificates.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

namespace tw::test {

class VenueTestServer : public QObject {
public:
    VenueTestServer(const QString& venue, const ServerIdentity& identity)
        : venue_(venue), server_(QStringLiteral("venue"), QWebSocketServer::SecureMode) {
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        c.setLocalCertificate(identity.certificate());
        c.setPrivateKey(identity.key());
        c.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(c);
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QWebSocketServer::newConnection, this, [this] { accept(); });
        QObject::connect(&keepAliveTimer_, &QTimer::timeout, this, [this] { serverKeepAlive(); });
    }

    quint16 port() const { return port_ ? port_ : server_.serverPort(); }

    // Behaviour.
    bool answerKeepAlive = true; // pongs, heartbeats, server pings, test_requests
    // Deribit closes a connection whose test_requests go unanswered.
    static constexpr int MaxUnansweredTests = 4;
    int pingEveryMs = 1000;
    // A new connection leaves the earlier ones open (a client that opens the
    // next before the last ends); they are numbered from 1 by sendTo().
    bool keepEarlierClients = false;

    // What the feeds did.
    int connections = 0;
    QString target;         // the last request's path and query
    QStringList received;   // text messages of the current connection
    int keepAlivesSeen = 0; // pings (text) or pongs (frames) from the feed
    bool subscribed = false;
    bool connected() const {
        return client_ && client_->state() == QAbstractSocket::ConnectedState;
    }

    // A trade of `usd` at 100000 USD a coin in the venue's default market.
    void sendTrade(TakerSide side, double usd) { send(tradeFrame(side, usd)); }
    void send(const QString& text) {
        if (client_)
            client_->sendTextMessage(text);
    }
    // To the n-th connection (from 1) only.
    void sendTo(int connection, const QString& text) {
        if (connection >= 1 && connection <= all_.size() && all_[connection - 1])
            all_[connection - 1]->sendTextMessage(text);
    }
    void dropConnection(int connection) {
        if (connection >= 1 && connection <= all_.size() && all_[connection - 1])
            all_[connection - 1]->abort();
    }
    int openConnections() const {
        int open = 0;
        for (const auto& s : all_)
            open += s && s->state() == QAbstractSocket::ConnectedState;
        return open;
    }
    void dropClient() {
        if (client_)
            client_->abort();
    }
    // Stops listening and drops the feed, as a venue that went away.
    void shutDown() {
        port_ = server_.serverPort();
        server_.close();
        dropClient();
        subscribed = false;
    }
    // Listens again on the same port.
    bool reopen() { return server_.listen(QHostAddress::LocalHost, port_); }

private:
    static constexpr double Price = 100000;

    void accept() {
        while (QWebSocket* s = server_.nextPendingConnection()) {
            s->setParent(this);
            if (client_ && !keepEarlierClients)
                client_->abort();
            client_ = s;
            all_ << s;
            ++connections;
            received.clear();
            subscribed = false;
            const QUrl url = s->requestUrl();
            target = url.path() + (url.hasQuery() ? QLatin1Char('?') + url.query() : QString());
            QObject::connect(s, &QWebSocket::textMessageReceived, this,
                             [this, s](const QString& text) {
                                 if (s == client_)
                                     onText(text);
                             });
            QObject::connect(s, &QWebSocket::pong, this, [this, s] {
                if (s == client_)
                    ++keepAlivesSeen;
            });
            QObject::connect(s, &QWebSocket::disconnected, s, &QObject::deleteLater);
            if (venue_ == QLatin1String("bitmex"))
                subscribed = target.contains(QLatin1String("subscribe=trade:XBTUSD"));
            if (venue_ == QLatin1String("binance")) {
                subscribed = target.contains(QLatin1String("@aggTrade"));
                keepAliveTimer_.start(pingEveryMs);
            }
            unansweredTests_ = 0;
            if (venue_ == QLatin1String("krakenfutures"))
                s->sendTextMessage(QStringLiteral(R"({"event":"info","version":1})"));
        }
    }

    void onText(const QString& text) {
        received << text;
        if (venue_ == QLatin1String("bybit")) {
            if (text.contains(QLatin1String(R"("op":"subscribe")"))) {
                subscribed = true;
                send(QStringLiteral(
                    R"({"success":true,"ret_msg":"","conn_id":"test","req_id":"","op":"subscribe"})"));
            } else if (text == QLatin1String(R"({"op":"ping"})")) {
                ++keepAlivesSeen;
                if (answerKeepAlive)
                    send(QStringLiteral(
                        R"({"success":true,"ret_msg":"pong","conn_id":"test","req_id":"","op":"ping"})"));
            }
        } else if (venue_ == QLatin1String("okx")) {
            if (text.contains(QLatin1String(R"("op":"subscribe")"))) {
                subscribed = true;
                send(QStringLiteral(
                    R"({"event":"subscribe","arg":{"channel":"trades","instId":"BTC-USDT-SWAP"},"connId":"test"})"));
            } else if (text == QLatin1String("ping")) {
                ++keepAlivesSeen;
                if (answerKeepAlive)
                    send(QStringLiteral("pong"));
            }
        } else if (venue_ == QLatin1String("hyperliquid")) {
            if (text.contains(QLatin1String(R"("method":"subscribe")"))) {
                subscribed = true;
                send(QStringLiteral(R"({"channel":"subscriptionResponse","data":%1})").arg(text));
                // Recent trades, one of them whale-sized: must never raise anything.
                send(hyperliquidTrades(TakerSide::Buy, 9000000, 900000000000001));
            } else if (text == QLatin1String(R"({"method":"ping"})")) {
                ++keepAlivesSeen;
                if (answerKeepAlive)
                    send(QStringLiteral(R"({"channel":"pong"})"));
            }
        } else if (venue_ == QLatin1String("bitget")) {
            if (text.contains(QLatin1String(R"("op":"subscribe")"))) {
                subscribed = true;
                send(QStringLiteral(
                    R"({"event":"subscribe","arg":{"instType":"USDT-FUTURES","channel":"trade","instId":"BTCUSDT"}})"));
                // Past trades, one of them whale-sized: must never raise anything.
                send(
                    QStringLiteral(
                        R"({"action":"snapshot","arg":{"instType":"USDT-FUTURES","channel":"trade","instId":"BTCUSDT"},"data":[{"ts":"%1","price":"100000","size":"90","side":"buy","tradeId":"1"}],"ts":%1})")
                        .arg(QDateTime::currentMSecsSinceEpoch()));
            } else if (text == QLatin1String("ping")) {
                ++keepAlivesSeen;
                if (answerKeepAlive)
                    send(QStringLiteral("pong"));
            }
        } else if (venue_ == QLatin1String("coinbase")) {
            if (text.contains(QLatin1String(R"("channel":"market_trades")"))) {
                subscribed = true;
                send(
                    QStringLiteral(
                        R"({"channel":"subscriptions","timestamp":"%1","sequence_num":0,"events":[{"subscriptions":{"market_trades":["BTC-USD"]}}]})")
                        .arg(isoNow()));
                // Past trades, one of them whale-sized: must never raise anything.
                send(
                    QStringLiteral(
                        R"({"channel":"market_trades","timestamp":"%1","sequence_num":1,"events":[{"type":"snapshot","trades":[{"product_id":"BTC-USD","trade_id":"1","price":"100000","size":"90","time":"%1","side":"SELL"}]}]})")
                        .arg(isoNow()));
            } else if (text.contains(QLatin1String(R"("channel":"heartbeats")"))) {
                keepAliveTimer_.start(pingEveryMs);
            }
        } else if (venue_ == QLatin1String("deribit")) {
            if (text.contains(QLatin1String(R"("method":"public/subscribe")"))) {
                subscribed = true;
                send(QStringLiteral(
                    R"({"jsonrpc":"2.0","id":1,"result":["trades.BTC-PERPETUAL.100ms"],"usIn":1,"usOut":2,"usDiff":1,"testnet":false})"));
            } else if (text.contains(QLatin1String(R"("method":"public/set_heartbeat")"))) {
                send(QStringLiteral(R"({"jsonrpc":"2.0","id":2,"result":"ok"})"));
                keepAliveTimer_.start(pingEveryMs);
            } else if (text.contains(QLatin1String(R"("method":"public/test")"))) {
                ++keepAlivesSeen;
                unansweredTests_ = 0;
                if (answerKeepAlive)
                    send(QStringLiteral(
                        R"({"jsonrpc":"2.0","id":3,"result":{"version":"1.2.26"},"usIn":1,"usOut":2,"usDiff":1,"testnet":false})"));
            }
        } else if (venue_ == QLatin1String("krakenfutures")) {
            if (text.contains(QLatin1String(R"("event":"subscribe")")) &&
                text.contains(QLatin1String(R"("feed":"trade")"))) {
                subscribed = true;
                send(QStringLiteral(
                    R"({"event":"subscribed","feed":"trade","product_ids":["PF_XBTUSD"]})"));
                // Past trades, one of them whale-sized: must never raise anything.
                send(
                    QStringLiteral(
                        R"({"feed":"trade_snapshot","product_id":"PF_XBTUSD","trades":[{"feed":"trade","product_id":"PF_XBTUSD","uid":"old","side":"buy","type":"fill","seq":1,"time":%1,"qty":90,"price":100000}]})")
                        .arg(QDateTime::currentMSecsSinceEpoch()));
            }
        }
    }

    void serverKeepAlive() {
        if (!connected() || !answerKeepAlive)
            return;
        if (venue_ == QLatin1String("binance"))
            client_->ping("keep");
        else if (venue_ == QLatin1String("deribit")) {
            if (++unansweredTests_ > MaxUnansweredTests)
                dropClient();
            else
                send(QStringLiteral(
                    R"({"jsonrpc":"2.0","method":"heartbeat","params":{"type":"test_request"}})"));
        } else if (venue_ == QLatin1String("coinbase"))
            send(
                QStringLiteral(
                    R"({"channel":"heartbeats","client_id":"","timestamp":"%1","sequence_num":%2,"events":[{"current_time":"%1","heartbeat_counter":"%2"}]})")
                    .arg(isoNow())
                    .arg(++sequence_));
    }

public:
    // A trade frame with a trade number of its own; the same frame sent twice
    // is one trade repeated.
    QString tradeFrame(TakerSide side, double usd) {
        const bool buy = side == TakerSide::Buy;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const QString coins = QString::number(usd / Price, 'f', 8);
        ++sequence_;
        // XBTUSD counts contracts of one USD.
        if (venue_ == QLatin1String("bitmex"))
            return QStringLiteral(
                       R"({"table":"trade","action":"insert","data":[{"timestamp":"%1","symbol":"XBTUSD","side":"%2","size":%3,"price":100000}]})")
                .arg(isoNow(), buy ? QStringLiteral("Buy") : QStringLiteral("Sell"))
                .arg(qint64(usd));
        if (venue_ == QLatin1String("binance"))
            return QStringLiteral(
                       R"({"stream":"btcusdt@aggTrade","data":{"e":"aggTrade","E":%1,"a":%2,"s":"BTCUSDT","p":"100000","q":"%3","f":%2,"l":%2,"T":%1,"m":%4}})")
                .arg(now)
                .arg(sequence_)
                .arg(coins, buy ? QStringLiteral("false") : QStringLiteral("true"));
        if (venue_ == QLatin1String("bybit"))
            return QStringLiteral(
                       R"({"topic":"publicTrade.BTCUSDT","type":"snapshot","ts":%1,"data":[{"T":%1,"s":"BTCUSDT","S":"%3","v":"%2","p":"100000","seq":%4}]})")
                .arg(now)
                .arg(coins, buy ? QStringLiteral("Buy") : QStringLiteral("Sell"))
                .arg(sequence_);
        if (venue_ == QLatin1String("okx"))
            return QStringLiteral(
                       R"({"arg":{"channel":"trades","instId":"BTC-USDT-SWAP"},"data":[{"instId":"BTC-USDT-SWAP","tradeId":"%1","px":"100000","sz":"%2","side":"%3","ts":"%4"}]})")
                .arg(sequence_)
                .arg(QString::number(usd / (0.01 * Price), 'f', 2),
                     buy ? QStringLiteral("buy") : QStringLiteral("sell"))
                .arg(now);
        if (venue_ == QLatin1String("hyperliquid"))
            return hyperliquidTrades(side, usd, sequence_);
        if (venue_ == QLatin1String("bitget"))
            return QStringLiteral(
                       R"({"action":"update","arg":{"instType":"USDT-FUTURES","channel":"trade","instId":"BTCUSDT"},"data":[{"ts":"%1","price":"100000","size":"%2","side":"%3","tradeId":"%4"}],"ts":%1})")
                .arg(now)
                .arg(coins, buy ? QStringLiteral("buy") : QStringLiteral("sell"))
                .arg(sequence_);
        // Numbers two apart: no two trades read as one taker's fills.
        if (venue_ == QLatin1String("deribit"))
            return QStringLiteral(
                       R"({"jsonrpc":"2.0","method":"subscription","params":{"channel":"trades.BTC-PERPETUAL.100ms","data":[{"trade_seq":%1,"trade_id":"%1","timestamp":%2,"tick_direction":0,"price":100000.0,"mark_price":100000.0,"index_price":100000.0,"instrument_name":"BTC-PERPETUAL","direction":"%3","amount":%4,"contracts":%5}]}})")
                .arg(2 * sequence_)
                .arg(now)
                .arg(buy ? QStringLiteral("buy") : QStringLiteral("sell"))
                .arg(qint64(usd))
                .arg(usd / 10);
        if (venue_ == QLatin1String("krakenfutures"))
            return QStringLiteral(
                       R"({"feed":"trade","product_id":"PF_XBTUSD","uid":"t%1","side":"%2","type":"fill","seq":%1,"time":%3,"qty":%4,"price":100000})")
                .arg(2 * sequence_ + 1)
                .arg(buy ? QStringLiteral("buy") : QStringLiteral("sell"))
                .arg(now)
                .arg(coins);
        // Coinbase names the maker's side.
        return QStringLiteral(
                   R"({"channel":"market_trades","timestamp":"%1","sequence_num":%2,"events":[{"type":"update","trades":[{"product_id":"BTC-USD","trade_id":"%2","price":"100000","size":"%3","time":"%1","side":"%4"}]}]})")
            .arg(isoNow())
            .arg(sequence_)
            .arg(coins, buy ? QStringLiteral("SELL") : QStringLiteral("BUY"));
    }

    // One of Binance's aggTrades of `usd` in BTCUSDT traded at `tradeMs`:
    // the fills of one taker order share it, and may be pushed apart.
    QString binanceFill(TakerSide side, double usd, qint64 tradeMs) {
        ++sequence_;
        return QStringLiteral(
                   R"({"stream":"btcusdt@aggTrade","data":{"e":"aggTrade","E":%1,"a":%2,"s":"BTCUSDT","p":"100000","q":"%3","f":%2,"l":%2,"T":%4,"m":%5}})")
            .arg(QDateTime::currentMSecsSinceEpoch())
            .arg(sequence_)
            .arg(QString::number(usd / Price, 'f', 8))
            .arg(tradeMs)
            .arg(side == TakerSide::Buy ? QStringLiteral("false") : QStringLiteral("true"));
    }

    // One Hyperliquid trade in BTC with its own hash and tid.
    QString hyperliquidTrades(TakerSide side, double usd, qint64 tid) {
        const bool buy = side == TakerSide::Buy;
        return QStringLiteral(
                   R"({"channel":"trades","data":[{"coin":"BTC","side":"%1","px":"100000.0","sz":"%2","time":%3,"hash":"0x%4","tid":%4,"users":["0x9b54a1c0ffee00000000000000000000000f7e38","0x1111222233334444555566667777888899990000"]}]})")
            .arg(buy ? QStringLiteral("B") : QStringLiteral("A"),
                 QString::number(usd / Price, 'f', 8))
            .arg(QDateTime::currentMSecsSinceEpoch())
            .arg(tid);
    }

private:
    static QString isoNow() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

    QString venue_;
    QWebSocketServer server_;
    QPointer<QWebSocket> client_;
    QList<QPointer<QWebSocket>> all_;
    QTimer keepAliveTimer_;
    quint16 port_ = 0;
    qint64 sequence_ = 0;
    int unansweredTests_ = 0;
};

} // namespace tw::test
