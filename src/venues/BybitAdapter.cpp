// SPDX-License-Identifier: GPL-3.0-or-later
#include "BybitAdapter.h"

#include "FieldReader.h"
#include "MarketSymbol.h"

#include <algorithm>

namespace tw::venues {

namespace {

// Bybit takes at most ten topics per subscribe request.
constexpr std::size_t TopicsPerRequest = 10;

} // namespace

Endpoint BybitAdapter::defaultEndpoint() const {
    return {"stream.bybit.com", 443, "/v5/public/linear"};
}

std::vector<std::string>
BybitAdapter::subscribeMessages(std::span<const std::string> symbols) const {
    std::vector<std::string> messages;
    const std::vector<std::string> kept = marketSymbols(symbols);
    for (std::size_t at = 0; at < kept.size(); at += TopicsPerRequest) {
        const auto topics =
            std::span(kept).subspan(at, std::min(TopicsPerRequest, kept.size() - at));
        messages.push_back(R"({"op":"subscribe","args":[)" +
                           joinSymbols(topics, R"("publicTrade.)", "\"") + "]}");
    }
    return messages;
}

KeepAlive BybitAdapter::keepAlive() const {
    // Bybit drops a connection that sends no ping for a while; pongs do not
    // count as life, a minute without a trade is a stalled feed.
    return {20000, R"({"op":"ping"})", 60000};
}

int BybitAdapter::groupWindowMs() const {
    // Pushed as it trades (frame ts at most 2 ms after T in the recorded
    // frames), and every fill of one taker (one seq) in the same frame:
    // orders are folded within the message and never wait.
    return 0;
}

MessageKind BybitAdapter::parse(std::string_view message, std::vector<TakerFill>& out) {
    const json::Value root = doc_.parse(message);
    if (!root.exists() || root.kind() != json::Kind::Object)
        return MessageKind::Bad;
    // Subscribe answers and pongs: {"success":true,"ret_msg":"pong","op":"ping",...}.
    if (root.hasMember("op") || root.hasMember("success"))
        return MessageKind::Control;
    if (!textOf(root.member("topic")).starts_with("publicTrade."))
        return MessageKind::Unknown;
    const json::Value data = root.member("data");
    if (!data.exists() || data.kind() != json::Kind::Array)
        return MessageKind::Bad;

    const std::size_t start = out.size();
    std::int64_t lastMatch = 0;
    for (const json::Value trade : data.elements()) {
        const std::string_view symbol = textOf(trade.member("s"));
        const std::string_view sideText = textOf(trade.member("S"));
        const auto price = decimalOf(trade.member("p"));
        const auto quantity = decimalOf(trade.member("v"));
        const auto time = wholeOf(trade.member("T"));
        const bool sideKnown = sideText == "Buy" || sideText == "Sell";
        if (symbol.empty() || !sideKnown || !price || !quantity || *price <= 0 || *quantity < 0 ||
            !time || *time < 0) {
            out.resize(start);
            return MessageKind::Bad;
        }
        const TakerSide side = sideText == "Buy" ? TakerSide::Buy : TakerSide::Sell;
        const std::int64_t match = wholeOf(trade.member("seq")).value_or(*time);

        if (out.size() > start && match == lastMatch && out.back().order.side == side &&
            out.back().order.symbol == symbol) {
            TakerOrder& order = out.back().order;
            order.usd += *quantity * *price;
            order.price = *price;
            order.timeMs = *time;
            ++order.fills;
            continue;
        }
        TakerFill fill = takerFill(id(), symbol, side, *quantity * *price, *price, *time);
        out.push_back(std::move(fill));
        lastMatch = match;
    }
    return MessageKind::Trades;
}

} // namespace tw::venues
