// SPDX-License-Identifier: GPL-3.0-or-later
#include "KrakenFuturesLiquidations.h"

#include "FieldReader.h"
#include "KrakenFuturesAdapter.h"

namespace tw::venues {

// Picks liquidations out of Kraken Futures trade messages and records those in the followed
// markets. A cheap text search comes first, then the JSON is parsed and its fields checked.
// Contract lookup and USD value come from the trade adapter's functions, so both readers value a
// trade alike.
KrakenFuturesLiquidations::KrakenFuturesLiquidations(std::span<const std::string> symbols)
    : followed_(symbols.begin(), symbols.end()) {}

std::string KrakenFuturesLiquidations::channel(std::string_view) const {
    return "trade";
}

// Adds nothing: the trade feed that KrakenFuturesAdapter subscribes to carries these messages.
void KrakenFuturesLiquidations::subscribe(std::span<const std::string>, std::string&,
                                          std::vector<std::string>&) const {}

LiquidationRead KrakenFuturesLiquidations::parse(std::string_view message, std::int64_t receivedMs,
                                                 std::vector<Liquidation>& out) {
    // Most trades are fills: no second parse for them.
    if (message.find(R"("liquidation")") == std::string_view::npos)
        return LiquidationRead::Other;
    // The search may have hit the word in another field, so feed and type are checked properly.
    const json::Value root = doc_.parse(message);
    if (!root.exists() || root.kind() != json::Kind::Object ||
        textOf(root.member("feed")) != "trade" || textOf(root.member("type")) != "liquidation")
        return LiquidationRead::Other;
    const std::string_view symbol = textOf(root.member("product_id"));
    const std::string_view side = textOf(root.member("side"));
    const auto price = decimalOf(root.member("price"));
    const auto qty = decimalOf(root.member("qty"));
    const auto time = wholeOf(root.member("time"));
    // One the trade adapter cannot read is counted there, once.
    if ((side != "buy" && side != "sell") || !price || *price <= 0 || !qty || *qty < 0 || !time ||
        *time < 0)
        return LiquidationRead::TradesToo;
    const auto contract = krakenFuturesContract(symbol);
    // A sell closes a long. 0.5 of PF_XBTUSD at 60000 is 30000 USD, while 5000 of PI_XBTUSD is
    // 5000 USD at whatever price. A time of 0 gives way to the time of receipt.
    if (followed_.contains(symbol) && contract)
        out.push_back({std::string(KrakenFuturesAdapter::Id), std::string(symbol),
                       side == "sell" ? LiquidatedSide::Long : LiquidatedSide::Short,
                       krakenFuturesUsd(*contract, *qty, *price), *price,
                       *time > 0 ? *time : receivedMs});
    // Returned for markets not followed as well, with nothing added.
    return LiquidationRead::TradesToo;
}

} // namespace tw::venues
