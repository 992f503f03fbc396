// SPDX-License-Identifier: GPL-3.0-or-later
#include "CoinbaseAdapter.h"

#include "FieldReader.h"
#include "IsoTime.h"
#include "MarketSymbol.h"

#include <algorithm>

namespace tw::venues {

namespace {

// Subscribes to Coinbase trades and folds the fills of each update event into taker orders. parse
// sorts messages by channel and hands the trades of update events to readTrades, which puts them
// oldest first, skips products not quoted in a dollar currency and merges neighbouring fills.
// Snapshot events are noted but their trades are not read. readTrades may already have appended
// orders when it fails, and leaves it to parse to cut out back.
bool isUsdQuoted(std::string_view product) {
    const auto dash = product.find('-');
    if (dash == std::string_view::npos)
        return false;
    // Everything after the first dash is the quote, so a name such as "BTC-USD-X" yields "USD-X"
    // and is refused.
    const std::string_view quote = product.substr(dash + 1);
    return quote == "USD" || quote == "USDC" || quote == "USDT";
}

} // namespace

Endpoint CoinbaseAdapter::defaultEndpoint() const {
    return {"advanced-trade-ws.coinbase.com", 443, "/"};
}

std::vector<std::string>
CoinbaseAdapter::subscribeMessages(std::span<const std::string> symbols) const {
    const std::vector<std::string> kept = marketSymbols(symbols);
    // Without a symbol to follow, the heartbeats request is not sent either.
    if (kept.empty())
        return {};
    const std::string trades = R"({"type":"subscribe","product_ids":[)" +
                               joinSymbols(kept, "\"", "\"") + R"(],"channel":"market_trades"})";
    return {trades, R"({"type":"subscribe","channel":"heartbeats"})"};
}

KeepAlive CoinbaseAdapter::keepAlive() const {
    // The heartbeats channel keeps the connection open; they do not count as
    // life, a minute without a trade is a stalled feed.
    return {0, {}, 60000};
}

int CoinbaseAdapter::groupWindowMs() const {
    // Pushed per product about every 100 ms, and the fills of one taker (one
    // time) always in the same frame in the recorded ones: orders are folded
    // within the message and never wait.
    return 0;
}

MessageKind CoinbaseAdapter::parse(std::string_view message, std::vector<TakerFill>& out) {
    const json::Value root = doc_.parse(message);
    if (!root.exists() || root.kind() != json::Kind::Object)
        return MessageKind::Bad;
    const std::string_view channel = textOf(root.member("channel"));
    // Subscription lists, heartbeats, and errors ({"type":"error",...}).
    if (channel == "subscriptions" || channel == "heartbeats" ||
        (channel.empty() && root.hasMember("type")))
        return MessageKind::Control;
    if (channel != "market_trades")
        return MessageKind::Unknown;
    const json::Value events = root.member("events");
    if (!events.exists() || events.kind() != json::Kind::Array)
        return MessageKind::Bad;

    // Taken before the first event, so a bad trade in a later event also removes the orders of the
    // earlier ones.
    const std::size_t start = out.size();
    bool snapshot = false;
    bool update = false;
    for (const json::Value event : events.elements()) {
        const std::string_view type = textOf(event.member("type"));
        if (type == "snapshot") {
            snapshot = true;
        } else if (type == "update") {
            update = true;
            if (!readTrades(event.member("trades"), out)) {
                out.resize(start);
                return MessageKind::Bad;
            }
        }
    }
    // An update outranks a snapshot: a message with both is Trades, even if all its trades were
    // skipped. Events of neither type make it Unknown.
    if (update)
        return MessageKind::Trades;
    return snapshot ? MessageKind::Snapshot : MessageKind::Unknown;
}

bool CoinbaseAdapter::readTrades(json::Value trades, std::vector<TakerFill>& out) {
    if (!trades.exists() || trades.kind() != json::Kind::Array)
        return false;
    trades_.clear();
    // Gathered into a vector so that the list can be turned round. Only the first and last ids are
    // compared: 105, 104, 103 is reversed, while 103, 104, 105 stays.
    for (const json::Value trade : trades.elements())
        trades_.push_back(trade);
    // Coinbase lists the newest trade first; fills are folded oldest first
    // so that an order's price is that of its last fill.
    if (trades_.size() > 1 && wholeOf(trades_.front().member("trade_id")).value_or(0) >
                                  wholeOf(trades_.back().member("trade_id")).value_or(0))
        std::reverse(trades_.begin(), trades_.end());

    // Folding looks no further back than this, so the first trade of an event never joins an order
    // from an earlier event, and out.back() is not reached on an empty vector.
    const std::size_t start = out.size();
    std::int64_t lastMicros = 0;
    for (const json::Value trade : trades_) {
        const std::string_view product = textOf(trade.member("product_id"));
        const std::string_view makerSide = textOf(trade.member("side"));
        const auto price = decimalOf(trade.member("price"));
        const auto size = decimalOf(trade.member("size"));
        const auto micros = isoTimeMicros(textOf(trade.member("time")));
        const bool sideKnown = makerSide == "BUY" || makerSide == "SELL";
        if (product.empty() || !sideKnown || !price || !size || *price <= 0 || *size < 0 ||
            !micros || *micros <= 0)
            return false;
        // Comes after the checks, so an unreadable trade fails the event whatever its quote
        // currency.
        if (!isUsdQuoted(product))
            continue;
        const TakerSide side = makerSide == "BUY" ? TakerSide::Sell : TakerSide::Buy;
        if (out.size() > start && *micros == lastMicros && out.back().order.side == side &&
            out.back().order.symbol == product) {
            // Fills of 0.1 at 60000 and then 0.2 at 60010 add up to 6000 + 12002 = 18002 USD, and
            // the order's price becomes 60010.
            TakerOrder& order = out.back().order;
            order.usd += *size * *price;
            order.price = *price;
            ++order.fills;
            continue;
        }
        // Fills are matched on microseconds but stored in milliseconds: two trades 300
        // microseconds apart stay separate orders, even if both end up with the same millisecond.
        TakerFill fill = takerFill(id(), product, side, *size * *price, *price, *micros / 1000);
        out.push_back(std::move(fill));
        lastMicros = *micros;
    }
    return true;
}

} // namespace tw::venues
