// SPDX-License-Identifier: GPL-3.0-or-later
#include "KrakenFuturesAdapter.h"

#include "FieldReader.h"
#include "MarketSymbol.h"

#include <array>
#include <cmath>

namespace tw::venues {

namespace {

// Inverse products whose contract the venue's instrument list gives as one
// USD (contractSize 1); one row covers the perpetual and the dated futures.
constexpr std::array<std::string_view, 2> InverseOneUsd = {"XBTUSD", "ETHUSD"};

} // namespace

std::optional<KrakenFuturesContract> krakenFuturesContract(std::string_view product) {
    if (product.size() < 4 || product[2] != '_')
        return std::nullopt;
    const std::string_view prefix = product.substr(0, 3);
    std::string_view pair = product.substr(3);
    if (const auto expiry = pair.find('_'); expiry != std::string_view::npos)
        pair = pair.substr(0, expiry);
    if (pair.size() < 4 || !pair.ends_with("USD"))
        return std::nullopt;
    if (prefix == "PF_" || prefix == "FF_")
        return KrakenFuturesContract{false};
    if (prefix == "PI_" || prefix == "FI_")
        for (const std::string_view inverse : InverseOneUsd)
            if (pair == inverse)
                return KrakenFuturesContract{true};
    return std::nullopt;
}

double krakenFuturesUsd(const KrakenFuturesContract& contract, double qty, double price) {
    return contract.inverse ? qty : qty * price;
}

Endpoint KrakenFuturesAdapter::defaultEndpoint() const {
    return {"futures.kraken.com", 443, "/ws/v1"};
}

std::vector<std::string>
KrakenFuturesAdapter::subscribeMessages(std::span<const std::string> symbols) const {
    const std::vector<std::string> kept = marketSymbols(symbols);
    if (kept.empty())
        return {};
    return {R"({"event":"subscribe","feed":"trade","product_ids":[)" +
            joinSymbols(kept, R"(")", R"(")") + "]}"};
}

KeepAlive KrakenFuturesAdapter::keepAlive() const {
    // A WebSocket ping at half the venue's 60 seconds; a minute without a
    // trade is a stalled feed.
    return {30000, {}, 60000};
}

std::string KrakenFuturesAdapter::baseAsset(std::string_view symbol) const {
    if (symbol.size() > 3 && symbol[2] == '_')
        symbol.remove_prefix(3);
    return commonBaseAsset(symbol);
}

int KrakenFuturesAdapter::groupWindowMs() const {
    // One message per fill, pushed as it trades (the recorded deltas: one
    // trade each, an order's fills one after another at one time), so only
    // the network stands between them, as on OKX: 100 ms, ended sooner by
    // a later trade of the market.
    return 100;
}

MessageKind KrakenFuturesAdapter::parse(std::string_view message, std::vector<TakerFill>& out) {
    const json::Value root = doc_.parse(message);
    if (!root.exists() || root.kind() != json::Kind::Object)
        return MessageKind::Bad;
    // info, subscribed (once written "subscribed "), alerts, errors.
    if (root.hasMember("event"))
        return MessageKind::Control;
    const std::string_view feed = textOf(root.member("feed"));
    if (feed == "heartbeat")
        return MessageKind::Control;
    if (feed == "trade_snapshot")
        return MessageKind::Snapshot;
    if (feed != "trade")
        return MessageKind::Unknown;

    const std::string_view symbol = textOf(root.member("product_id"));
    const std::string_view sideText = textOf(root.member("side"));
    const json::Value typeValue = root.member("type");
    const std::string_view type = typeValue.exists() ? textOf(typeValue) : "fill";
    const auto price = decimalOf(root.member("price"));
    const auto qty = decimalOf(root.member("qty"));
    const auto time = wholeOf(root.member("time"));
    const auto seq = wholeOf(root.member("seq"));
    const bool sideKnown = sideText == "buy" || sideText == "sell";
    if (symbol.empty() || !sideKnown || type.empty() || !price || *price <= 0 || !qty || *qty < 0 ||
        !time || *time < 0 || !seq || *seq < 0)
        return MessageKind::Bad;
    // A market whose USD value we cannot tell is not followed.
    const auto contract = krakenFuturesContract(symbol);
    if (!contract)
        return MessageKind::Unknown;
    if (type != "fill" && type != "liquidation")
        return MessageKind::Trades;
    TakerFill fill = takerFill(id(), symbol, sideText == "buy" ? TakerSide::Buy : TakerSide::Sell,
                               krakenFuturesUsd(*contract, *qty, *price), *price, *time);
    if (contract->inverse && *qty < 9e15)
        fill.order.size = std::llround(*qty);
    fill.groupKey = runs_.key(symbol, *seq, *time, fill.order.side);
    fill.tradeId = static_cast<std::uint64_t>(*seq);
    out.push_back(std::move(fill));
    return MessageKind::Trades;
}

} // namespace tw::venues
