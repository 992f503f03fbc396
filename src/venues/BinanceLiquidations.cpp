// SPDX-License-Identifier: GPL-3.0-or-later
#include "BinanceLiquidations.h"

#include "BinanceAdapter.h"
#include "FieldReader.h"

namespace tw::venues {

std::string BinanceLiquidations::channel(std::string_view symbol) const {
    std::string name(symbol);
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name + "@forceOrder";
}

void BinanceLiquidations::subscribe(std::span<const std::string> symbols,
                                    std::string& upgradeTarget, std::vector<std::string>&) const {
    // Streams of the combined stream, after the trade streams.
    for (const std::string& symbol : symbols) {
        upgradeTarget.append(upgradeTarget.find("?streams=") == std::string::npos ? "?streams="
                                                                                  : "/");
        upgradeTarget.append(channel(symbol));
    }
}

LiquidationRead BinanceLiquidations::parse(std::string_view message, std::int64_t receivedMs,
                                           std::vector<Liquidation>& out) {
    // Most messages are trades: no second JSON parse for them.
    if (message.find("forceOrder") == std::string_view::npos)
        return LiquidationRead::Other;
    const json::Value root = doc_.parse(message);
    if (!root.exists() || root.kind() != json::Kind::Object)
        return LiquidationRead::Other;
    // The combined stream wraps the event in "data"; a raw stream does not.
    json::Value event = root.member("data");
    if (!event.exists())
        event = root;
    if (event.kind() != json::Kind::Object || textOf(event.member("e")) != "forceOrder")
        return LiquidationRead::Other;

    const json::Value order = event.member("o");
    if (!order.exists() || order.kind() != json::Kind::Object)
        return LiquidationRead::Bad;
    const std::string_view symbol = textOf(order.member("s"));
    const std::string_view side = textOf(order.member("S"));
    const auto quantity = decimalOf(order.member("q"));
    auto price = decimalOf(order.member("ap"));
    // An order not yet filled has no average price: its limit price stands in.
    if (!price || *price <= 0)
        price = decimalOf(order.member("p"));
    if (symbol.empty() || (side != "BUY" && side != "SELL") || !quantity || *quantity < 0 ||
        !price || *price <= 0)
        return LiquidationRead::Bad;
    const auto time = wholeOf(order.member("T"));
    out.push_back({std::string(BinanceAdapter::Id), std::string(symbol),
                   side == "SELL" ? LiquidatedSide::Long : LiquidatedSide::Short,
                   *quantity * *price, *price, time && *time > 0 ? *time : receivedMs});
    return LiquidationRead::Liquidations;
}

} // namespace tw::venues
