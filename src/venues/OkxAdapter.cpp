// SPDX-License-Identifier: GPL-3.0-or-later
#include "OkxAdapter.h"

#include "FieldReader.h"
#include "MarketSymbol.h"
#include "OkxContracts.h"

#include <cmath>

namespace tw::venues {

Endpoint OkxAdapter::defaultEndpoint() const {
    return {"ws.okx.com", 8443, "/ws/v5/public"};
}

std::vector<std::string> OkxAdapter::subscribeMessages(std::span<const std::string> symbols) const {
    const std::vector<std::string> kept = marketSymbols(symbols);
    if (kept.empty())
        return {};
    return {R"({"op":"subscribe","args":[)" +
            joinSymbols(kept, R"({"channel":"trades","instId":")", R"("})") + "]}"};
}

KeepAlive OkxAdapter::keepAlive() const {
    // Pinged well before the venue's 30 seconds; a minute without a trade is
    // a stalled feed.
    return {25000, "ping", 60000};
}

int OkxAdapter::groupWindowMs() const {
    // Each fill is pushed as it trades, in a frame of its own (the recorded
    // frames: one trade each, an order's fills one after another with one
    // ts), so nothing but the network stands between them. 100 ms holds
    // two of the 40 ms stalls a delayed acknowledgement can put between
    // small segments; a later trade of the market ends the wait sooner.
    return 100;
}

MessageKind OkxAdapter::parse(std::string_view message, std::vector<TakerFill>& out) {
    if (message == "pong")
        return MessageKind::Control;
    const json::Value root = doc_.parse(message);
    if (!root.exists() || root.kind() != json::Kind::Object)
        return MessageKind::Bad;
    // Subscribe answers, errors, notices: {"event":"subscribe","arg":{...}}.
    if (root.hasMember("event"))
        return MessageKind::Control;
    const json::Value arg = root.member("arg");
    if (!arg.exists() || arg.kind() != json::Kind::Object ||
        textOf(arg.member("channel")) != "trades")
        return MessageKind::Unknown;
    const json::Value data = root.member("data");
    if (!data.exists() || data.kind() != json::Kind::Array)
        return MessageKind::Bad;

    const std::size_t start = out.size();
    for (const json::Value trade : data.elements()) {
        const std::string_view symbol = textOf(trade.member("instId"));
        const std::string_view sideText = textOf(trade.member("side"));
        const auto price = decimalOf(trade.member("px"));
        const auto size = decimalOf(trade.member("sz"));
        const auto time = wholeOf(trade.member("ts"));
        const bool sideKnown = sideText == "buy" || sideText == "sell";
        if (symbol.empty() || !sideKnown || !price || !size || *price <= 0 || *size < 0 || !time ||
            *time < 0) {
            out.resize(start);
            return MessageKind::Bad;
        }
        // A market whose USD value we cannot tell is not followed.
        const auto contract = okxContract(symbol);
        if (!contract) {
            out.resize(start);
            return MessageKind::Unknown;
        }
        TakerFill fill =
            takerFill(id(), symbol, sideText == "buy" ? TakerSide::Buy : TakerSide::Sell,
                      okxUsd(*contract, *size, *price), *price, *time);
        if (contract->isContract && *size < 9e15)
            fill.order.size = std::llround(*size);
        // Newer pushes say how many trades the price level took.
        if (const auto count = wholeOf(trade.member("count"));
            count && *count > 0 && *count < 1000000)
            fill.order.fills = static_cast<std::uint32_t>(*count);
        fill.groupKey = static_cast<std::uint64_t>(*time);
        out.push_back(std::move(fill));
    }
    return MessageKind::Trades;
}

} // namespace tw::venues
