// SPDX-License-Identifier: GPL-3.0-or-later
#include "BitgetAdapter.h"

#include "FieldReader.h"
#include "MarketSymbol.h"

#include <algorithm>
#include <optional>

namespace tw::venues {

namespace {

// Bitget takes at most 4096 bytes a request: 50 markets fit well.
constexpr std::size_t MarketsPerRequest = 50;

// USDC-M markets are spelled "BTCPERP".
std::string_view instTypeOf(std::string_view symbol) {
    return symbol.ends_with("PERP") ? "USDC-FUTURES" : "USDT-FUTURES";
}

bool isUsdMargined(std::string_view instType, std::string_view symbol) {
    if (instType == "USDT-FUTURES" || instType == "USDC-FUTURES")
        return true;
    // The retired v1 stream's "mc" holds coin-margined markets too ("BTCUSD").
    return instType == "mc" &&
           (symbol.ends_with("USDT") || symbol.ends_with("USDC") || symbol.ends_with("PERP"));
}

struct Row {
    std::optional<std::int64_t> time;
    std::optional<double> price;
    std::optional<double> size;
    std::string_view side;
    std::optional<std::int64_t> tradeId;
};

Row readRow(json::Value row) {
    Row r;
    if (row.kind() == json::Kind::Object) {
        r.time = wholeOf(row.member("ts"));
        r.price = decimalOf(row.member("price"));
        r.size = decimalOf(row.member("size"));
        r.side = textOf(row.member("side"));
        r.tradeId = wholeOf(row.member("tradeId"));
    } else if (row.kind() == json::Kind::Array) {
        // v1: [ts, price, size, side].
        std::size_t at = 0;
        for (const json::Value field : row.elements()) {
            switch (at++) {
            case 0:
                r.time = wholeOf(field);
                break;
            case 1:
                r.price = decimalOf(field);
                break;
            case 2:
                r.size = decimalOf(field);
                break;
            case 3:
                r.side = textOf(field);
                break;
            default:
                break;
            }
        }
    }
    return r;
}

} // namespace

Endpoint BitgetAdapter::defaultEndpoint() const {
    return {"ws.bitget.com", 443, "/v2/ws/public"};
}

std::vector<std::string>
BitgetAdapter::subscribeMessages(std::span<const std::string> symbols) const {
    std::vector<std::string> messages;
    const std::vector<std::string> kept = marketSymbols(symbols);
    for (std::size_t at = 0; at < kept.size(); at += MarketsPerRequest) {
        std::string message = R"({"op":"subscribe","args":[)";
        const std::size_t end = std::min(kept.size(), at + MarketsPerRequest);
        for (std::size_t i = at; i < end; ++i) {
            if (i > at)
                message += ',';
            message.append(R"({"instType":")")
                .append(instTypeOf(kept[i]))
                .append(R"(","channel":"trade","instId":")")
                .append(kept[i])
                .append("\"}");
        }
        messages.push_back(message + "]}");
    }
    return messages;
}

KeepAlive BitgetAdapter::keepAlive() const {
    // Bitget wants a ping every 30 seconds; pongs do not count as life, a
    // minute without a trade is a stalled feed.
    return {30000, "ping", 60000};
}

int BitgetAdapter::groupWindowMs() const {
    // Each push comes as it trades (17 ms after its trade in the documented
    // frames) and holds a taker's fills together; 100 ms holds a push split
    // by the network, and a later trade of the market ends the wait sooner.
    return 100;
}

MessageKind BitgetAdapter::parse(std::string_view message, std::vector<TakerFill>& out) {
    if (message == "pong")
        return MessageKind::Control;
    const json::Value root = doc_.parse(message);
    if (!root.exists() || root.kind() != json::Kind::Object)
        return MessageKind::Bad;
    // Subscribe answers, errors: {"event":"subscribe","arg":{...}}.
    if (root.hasMember("event"))
        return MessageKind::Control;
    const json::Value arg = root.member("arg");
    if (!arg.exists() || arg.kind() != json::Kind::Object ||
        textOf(arg.member("channel")) != "trade")
        return MessageKind::Unknown;
    const std::string_view symbol = textOf(arg.member("instId"));
    if (symbol.empty())
        return MessageKind::Bad;
    if (!isUsdMargined(textOf(arg.member("instType")), symbol))
        return MessageKind::Unknown;
    const std::string_view action = textOf(root.member("action"));
    if (action == "snapshot")
        return MessageKind::Snapshot;
    if (action != "update")
        return MessageKind::Unknown;
    const json::Value data = root.member("data");
    if (!data.exists() || data.kind() != json::Kind::Array)
        return MessageKind::Bad;

    rows_.clear();
    for (const json::Value row : data.elements())
        rows_.push_back(row);
    // Newest first as in snapshots: folded oldest first, so that an order's
    // price is that of its last fill.
    if (rows_.size() > 1) {
        const Row first = readRow(rows_.front());
        const Row last = readRow(rows_.back());
        if (first.time && last.time &&
            (*first.time > *last.time || (*first.time == *last.time && first.tradeId &&
                                          last.tradeId && *first.tradeId > *last.tradeId)))
            std::reverse(rows_.begin(), rows_.end());
    }

    const std::size_t start = out.size();
    for (const json::Value value : rows_) {
        const Row row = readRow(value);
        const bool sideKnown = row.side == "buy" || row.side == "sell";
        if (!sideKnown || !row.price || !row.size || *row.price <= 0 || *row.size < 0 ||
            !row.time || *row.time < 0) {
            out.resize(start);
            return MessageKind::Bad;
        }
        const TakerSide side = row.side == "buy" ? TakerSide::Buy : TakerSide::Sell;
        const auto key = static_cast<std::uint64_t>(*row.time);
        if (out.size() > start && out.back().groupKey == key && out.back().order.side == side) {
            TakerOrder& order = out.back().order;
            order.usd += *row.size * *row.price;
            order.price = *row.price;
            ++order.fills;
            continue;
        }
        TakerFill fill =
            takerFill(id(), symbol, side, *row.size * *row.price, *row.price, *row.time);
        // Bitget's trade ids are not consecutive: repeats are not told by them.
        fill.groupKey = key;
        out.push_back(std::move(fill));
    }
    return MessageKind::Trades;
}

} // namespace tw::venues
