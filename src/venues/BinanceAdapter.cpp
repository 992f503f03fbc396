// SPDX-License-Identifier: GPL-3.0-or-later
#include "BinanceAdapter.h"

#include "FieldReader.h"
#include "MarketSymbol.h"

namespace tw::venues {

Endpoint BinanceAdapter::defaultEndpoint() const {
    return {"fstream.binance.com", 443, "/market/stream"};
}

std::string BinanceAdapter::upgradeTarget(const Endpoint& endpoint,
                                          std::span<const std::string> symbols) const {
    std::vector<std::string> streams = marketSymbols(symbols);
    // Stream names are lower case.
    for (std::string& name : streams)
        for (char& c : name)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
    std::string target = endpoint.path.empty() ? std::string("/") : endpoint.path;
    if (!streams.empty())
        target.append("?streams=").append(joinSymbols(streams, "", "@aggTrade", '/'));
    return target;
}

std::vector<std::string> BinanceAdapter::subscribeMessages(std::span<const std::string>) const {
    return {};
}

KeepAlive BinanceAdapter::keepAlive() const {
    // The venue pings us and the session answers. A minute without a trade
    // on a market that trades every second is a stalled feed. Every
    // connection ends after 24 hours.
    return {0, {}, 60000, 24 * 3600 * 1000};
}

int BinanceAdapter::groupWindowMs() const {
    // The USD-M stream pushes in 100 ms batches: one order's first aggTrade
    // comes about 5 ms after its trade time, the rest a batch or two later.
    // In the recorded frames they came up to 151 ms apart (E), never more
    // than 157 ms after T; 250 ms holds that with room for the network.
    return 250;
}

MessageKind BinanceAdapter::parse(std::string_view message, std::vector<TakerFill>& out) {
    const json::Value root = doc_.parse(message);
    if (!root.exists() || root.kind() != json::Kind::Object)
        return MessageKind::Bad;
    json::Value event = root.member("data");
    if (!event.exists()) {
        // Answers to requests ({"result":null,"id":1}, errors) and raw
        // streams, which send the event without the envelope.
        if (root.hasMember("id") || root.hasMember("error"))
            return MessageKind::Control;
        event = root;
    }
    if (event.kind() != json::Kind::Object || textOf(event.member("e")) != "aggTrade")
        return MessageKind::Unknown;

    const std::string_view symbol = textOf(event.member("s"));
    const auto price = decimalOf(event.member("p"));
    const auto quantity = decimalOf(event.member("q"));
    const auto time = wholeOf(event.member("T"));
    const auto buyerMadeMarket = flagOf(event.member("m"));
    if (symbol.empty() || !price || !quantity || *price <= 0 || *quantity < 0 || !time ||
        *time < 0 || !buyerMadeMarket)
        return MessageKind::Bad;

    TakerFill fill = takerFill(id(), symbol, *buyerMadeMarket ? TakerSide::Sell : TakerSide::Buy,
                               *quantity * *price, *price, *time);
    // An aggTrade folds the trades from "f" to "l".
    const auto first = wholeOf(event.member("f"));
    const auto last = wholeOf(event.member("l"));
    if (first && last && *first >= 0 && *last >= *first && *last - *first < 1000000)
        fill.order.fills = static_cast<std::uint32_t>(*last - *first + 1);
    fill.groupKey = static_cast<std::uint64_t>(*time);
    if (const auto id = wholeOf(event.member("a")); id && *id > 0)
        fill.tradeId = static_cast<std::uint64_t>(*id);
    out.push_back(std::move(fill));
    return MessageKind::Trades;
}

} // namespace tw::venues
