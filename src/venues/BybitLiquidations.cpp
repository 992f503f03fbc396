// SPDX-License-Identifier: GPL-3.0-or-later
#include "BybitLiquidations.h"

#include "BybitAdapter.h"
#include "FieldReader.h"

#include <algorithm>

namespace tw::venues {

// Subscribes to Bybit's liquidation topics and turns each pushed entry into a Liquidation. channel
// builds the topic names that subscribe packs into requests, and parse looks for the same prefix,
// so the two must change together. No order is remembered between messages: parse either appends
// all entries of a message or leaves out as long as it was.
std::string BybitLiquidations::channel(std::string_view symbol) const {
    return "allLiquidation." + std::string(symbol);
}

void BybitLiquidations::subscribe(std::span<const std::string> symbols, std::string&,
                                  std::vector<std::string>& messages) const {
    // Ten topics a request at most, as for trades.
    constexpr std::size_t TopicsPerRequest = 10;
    // 23 symbols give three requests of 10, 10 and 3 topics; no symbols give none.
    for (std::size_t at = 0; at < symbols.size(); at += TopicsPerRequest) {
        std::string message = R"({"op":"subscribe","args":[)";
        for (std::size_t i = at; i < std::min(symbols.size(), at + TopicsPerRequest); ++i)
            message.append(i == at ? "\"" : ",\"").append(channel(symbols[i])).append("\"");
        messages.push_back(message + "]}");
    }
}

LiquidationRead BybitLiquidations::parse(std::string_view message, std::int64_t receivedMs,
                                         std::vector<Liquidation>& out) {
    // Most messages are trades: no second JSON parse for them.
    if (message.find("allLiquidation.") == std::string_view::npos)
        return LiquidationRead::Other;
    const json::Value root = doc_.parse(message);
    // The text search can also hit some other field, so the topic itself decides.
    if (!root.exists() || root.kind() != json::Kind::Object ||
        !textOf(root.member("topic")).starts_with("allLiquidation."))
        return LiquidationRead::Other;
    const json::Value data = root.member("data");
    if (!data.exists() || data.kind() != json::Kind::Array)
        return LiquidationRead::Bad;

    const std::size_t start = out.size();
    for (const json::Value entry : data.elements()) {
        const std::string_view symbol = textOf(entry.member("s"));
        const std::string_view side = textOf(entry.member("S"));
        const auto size = decimalOf(entry.member("v"));
        const auto price = decimalOf(entry.member("p"));
        if (symbol.empty() || (side != "Buy" && side != "Sell") || !size || *size < 0 || !price ||
            *price <= 0) {
            out.resize(start);
            return LiquidationRead::Bad;
        }
        const auto time = wholeOf(entry.member("T"));
        // The size is in the base coin: 0.5 at a price of 60000 is 30000 USD. A time that is
        // missing or not above 0 falls back to receivedMs and does not make the message Bad.
        out.push_back({std::string(BybitAdapter::Id), std::string(symbol),
                       side == "Buy" ? LiquidatedSide::Long : LiquidatedSide::Short, *size * *price,
                       *price, time && *time > 0 ? *time : receivedMs});
    }
    return LiquidationRead::Liquidations;
}

} // namespace tw::venues
