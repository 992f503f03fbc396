// SPDX-License-Identifier: GPL-3.0-or-later
#include "OkxLiquidations.h"

#include "FieldReader.h"
#include "OkxAdapter.h"
#include "OkxContracts.h"

namespace tw::venues {

namespace {

// Reads OKX liquidation messages into records valued in USD. Until a message has proved to be of
// the channel, parse answers Other and leaves it to the trade adapter; after that, an unusable
// field in a followed market makes the whole message Bad. Each detail is valued through
// okxContract and okxUsd. sideOf lets the position side decide and looks at the order side only
// when the first is neither long nor short.
std::optional<LiquidatedSide> sideOf(std::string_view positionSide, std::string_view orderSide) {
    if (positionSide == "long")
        return LiquidatedSide::Long;
    if (positionSide == "short")
        return LiquidatedSide::Short;
    if (orderSide == "sell")
        return LiquidatedSide::Long;
    if (orderSide == "buy")
        return LiquidatedSide::Short;
    return std::nullopt;
}

} // namespace

OkxLiquidations::OkxLiquidations(std::span<const std::string> symbols)
    : followed_(symbols.begin(), symbols.end()) {}

std::string OkxLiquidations::channel(std::string_view) const {
    return "liquidation-orders";
}

void OkxLiquidations::subscribe(std::span<const std::string> symbols, std::string&,
                                std::vector<std::string>& messages) const {
    if (!symbols.empty())
        messages.push_back(
            R"({"op":"subscribe","args":[{"channel":"liquidation-orders","instType":"SWAP"}]})");
}

LiquidationRead OkxLiquidations::parse(std::string_view message, std::int64_t receivedMs,
                                       std::vector<Liquidation>& out) {
    // Most messages are trades: no second JSON parse for them.
    if (message.find("liquidation-orders") == std::string_view::npos)
        return LiquidationRead::Other;
    const json::Value root = doc_.parse(message);
    if (!root.exists() || root.kind() != json::Kind::Object)
        return LiquidationRead::Other;
    const json::Value arg = root.member("arg");
    // The text search above can also hit elsewhere in a message, so the channel member itself is
    // compared here. A subscribe answer can name the channel too; its "event" member sends it to
    // the trade adapter, which reads it as Control.
    if (!arg.exists() || arg.kind() != json::Kind::Object ||
        textOf(arg.member("channel")) != "liquidation-orders" || root.hasMember("event"))
        return LiquidationRead::Other;
    const json::Value data = root.member("data");
    if (!data.exists() || data.kind() != json::Kind::Array)
        return LiquidationRead::Bad;

    // A bad entry cuts `out` back to this size, so a message adds all its records or none, and the
    // caller's earlier ones stay.
    const std::size_t start = out.size();
    for (const json::Value instrument : data.elements()) {
        const std::string_view symbol = textOf(instrument.member("instId"));
        const json::Value details = instrument.member("details");
        if (symbol.empty() || !details.exists() || details.kind() != json::Kind::Array) {
            out.resize(start);
            return LiquidationRead::Bad;
        }
        const auto contract = okxContract(symbol);
        // Skipped before the details are read, so a bad detail in a market not followed does not
        // cost the followed ones their records.
        if (!followed_.contains(symbol) || !contract)
            continue;
        for (const json::Value detail : details.elements()) {
            const auto side =
                sideOf(textOf(detail.member("posSide")), textOf(detail.member("side")));
            const auto size = decimalOf(detail.member("sz"));
            const auto price = decimalOf(detail.member("bkPx"));
            if (!side || !size || *size < 0 || !price || *price <= 0) {
                out.resize(start);
                return LiquidationRead::Bad;
            }
            const auto time = wholeOf(detail.member("ts"));
            // A missing, unreadable or non-positive "ts" falls back to the time of receipt instead
            // of making the message Bad.
            out.push_back({std::string(OkxAdapter::Id), std::string(symbol), *side,
                           okxUsd(*contract, *size, *price), *price,
                           time && *time > 0 ? *time : receivedMs});
        }
    }
    return LiquidationRead::Liquidations;
}

} // namespace tw::venues
