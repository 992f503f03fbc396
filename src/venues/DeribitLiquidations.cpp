// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeribitLiquidations.h"

#include "DeribitAdapter.h"
#include "FieldReader.h"

namespace tw::venues {

// Picks the liquidations out of the same trade pushes that the trade adapter reads, which is why
// subscribe adds nothing of its own. parse keeps the marked trades of the symbols given to the
// constructor and values them with deribitContract and deribitUsd, as that adapter does. Once a
// message proves to be a trade push with a data array, the result is TradesToo, whether or not a
// liquidation was found.
DeribitLiquidations::DeribitLiquidations(std::span<const std::string> symbols)
    : followed_(symbols.begin(), symbols.end()) {}

std::string DeribitLiquidations::channel(std::string_view symbol) const {
    return "trades." + std::string(symbol) + ".100ms";
}

void DeribitLiquidations::subscribe(std::span<const std::string>, std::string&,
                                    std::vector<std::string>&) const {}

LiquidationRead DeribitLiquidations::parse(std::string_view message, std::int64_t receivedMs,
                                           std::vector<Liquidation>& out) {
    // The field is only there on a liquidation: no second parse for the rest.
    if (message.find(R"("liquidation")") == std::string_view::npos)
        return LiquidationRead::Other;
    const json::Value root = doc_.parse(message);
    if (!root.exists() || root.kind() != json::Kind::Object ||
        textOf(root.member("method")) != "subscription")
        return LiquidationRead::Other;
    const json::Value params = root.member("params");
    if (!params.exists() || params.kind() != json::Kind::Object ||
        !textOf(params.member("channel")).starts_with("trades."))
        return LiquidationRead::Other;
    const json::Value data = params.member("data");
    if (!data.exists() || data.kind() != json::Kind::Array)
        return LiquidationRead::Other;

    // A trade the trade adapter cannot read is counted there, once; none of
    // the message's liquidations is then shown.
    const std::size_t start = out.size();
    for (const json::Value trade : data.elements()) {
        // One push can mix ordinary and liquidation trades; those without a mark are skipped
        // unchecked.
        const std::string_view marks = textOf(trade.member("liquidation"));
        if (marks.empty())
            continue;
        const std::string_view symbol = textOf(trade.member("instrument_name"));
        const std::string_view direction = textOf(trade.member("direction"));
        const auto price = decimalOf(trade.member("price"));
        const auto amount = decimalOf(trade.member("amount"));
        const auto time = wholeOf(trade.member("timestamp"));
        const bool sideKnown = direction == "buy" || direction == "sell";
        // The letters are looked up separately, so a mark holding both sets both flags.
        const bool taker = marks.find('T') != std::string_view::npos;
        const bool maker = marks.find('M') != std::string_view::npos;
        if (!sideKnown || !price || *price <= 0 || !amount || *amount < 0 || !time || *time < 0 ||
            (!taker && !maker)) {
            out.resize(start);
            return LiquidationRead::TradesToo;
        }
        const auto contract = deribitContract(symbol);
        // An instrument that is not followed or has no known USD value is passed over, and the
        // message's other liquidations stand.
        if (!followed_.contains(symbol) || !contract)
            continue;
        const bool takerSold = direction == "sell";
        // An inverse amount of 1000 is already 1000 USD; a linear one of 0.5 at a price of 3000
        // becomes 1500.
        const double usd = deribitUsd(*contract, *amount, *price);
        const auto record = [&](bool longClosed) {
            // A timestamp of 0 passes the check above and is replaced by the receive time here.
            out.push_back({std::string(DeribitAdapter::Id), std::string(symbol),
                           longClosed ? LiquidatedSide::Long : LiquidatedSide::Short, usd, *price,
                           *time > 0 ? *time : receivedMs});
        };
        // The maker stands on the other side of the trade. With direction "sell", a liquidated
        // taker closed a long and a liquidated maker a short; if both were liquidated, two records
        // with the same USD value are added.
        if (taker)
            record(takerSold);
        if (maker)
            record(!takerSold);
    }
    return LiquidationRead::TradesToo;
}

} // namespace tw::venues
