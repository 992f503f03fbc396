// SPDX-License-Identifier: GPL-3.0-or-later
#include "BitmexLiquidations.h"

#include "BitmexAdapter.h"
#include "FieldReader.h"

#include <algorithm>

namespace tw::venues {

namespace {

// Turns BitMEX liquidation messages into Liquidation records and keeps a table of the orders still
// open. parse narrows down step by step, from a cheap text search through the table name and the
// action to the single rows; partial and insert rows go through remember, while updates and
// deletes change the table in place. open_ holds the orders by id and arrival_ the same ids oldest
// first, so code that adds to or removes from one must do the same to the other.
enum class Action { Partial, Insert, Update, Delete, Other };

Action actionOf(std::string_view text) {
    if (text == "partial")
        return Action::Partial;
    if (text == "insert")
        return Action::Insert;
    if (text == "update")
        return Action::Update;
    if (text == "delete")
        return Action::Delete;
    return Action::Other;
}

} // namespace

std::string BitmexLiquidations::channel(std::string_view symbol) const {
    return "liquidation:" + std::string(symbol);
}

const Liquidation* BitmexLiquidations::openOrder(const std::string& orderId) const {
    const auto it = open_.find(orderId);
    return it == open_.end() ? nullptr : &it->second;
}

void BitmexLiquidations::remember(std::string orderId, const Liquidation& liquidation) {
    // A known id keeps its first record and its place in arrival_. A second entry there would
    // outlive the delete, which erases just one.
    if (open_.contains(orderId))
        return;
    if (open_.size() >= MaxOpenOrders) {
        // Deletes lost on a reconnect would otherwise grow this for ever.
        open_.erase(arrival_.front());
        // Comes after the erase from open_, which still needs the front id as its key.
        arrival_.erase(arrival_.begin());
    }
    // The id is copied here first, because the next line moves it into the map.
    arrival_.push_back(orderId);
    open_.emplace(std::move(orderId), liquidation);
}

void BitmexLiquidations::subscribe(std::span<const std::string> symbols, std::string& upgradeTarget,
                                   std::vector<std::string>&) const {
    // The target already holds "?subscribe=trade:XBTUSD".
    for (const std::string& symbol : symbols)
        upgradeTarget.append(",").append(channel(symbol));
}

LiquidationRead BitmexLiquidations::parse(std::string_view message, std::int64_t receivedMs,
                                          std::vector<Liquidation>& out) {
    // Most messages are trades: no second JSON parse for them.
    if (message.find("liquidation") == std::string_view::npos)
        return LiquidationRead::Other;
    const json::Value root = doc_.parse(message);
    if (!root.exists() || root.kind() != json::Kind::Object ||
        textOf(root.member("table")) != "liquidation")
        return LiquidationRead::Other;
    const Action action = actionOf(textOf(root.member("action")));
    const json::Value data = root.member("data");
    if (action == Action::Other || !data.exists() || data.kind() != json::Kind::Array)
        return LiquidationRead::Bad;

    // A bad row cuts out back to this length, so records from earlier calls survive.
    const std::size_t start = out.size();
    for (const json::Value order : data.elements()) {
        const std::string orderId(textOf(order.member("orderID")));
        if (orderId.empty()) {
            out.resize(start);
            return LiquidationRead::Bad;
        }
        if (action == Action::Delete) {
            // An id that is not in the table, such as one dropped by the bound, is passed over.
            // When erase did remove something, arrival_ holds the id too, so find cannot return
            // end().
            if (open_.erase(orderId) != 0)
                arrival_.erase(std::find(arrival_.begin(), arrival_.end(), orderId));
            continue;
        }
        const auto price = decimalOf(order.member("price"));
        const auto leaves = decimalOf(order.member("leavesQty"));
        if (action == Action::Update) {
            // Updates name only the fields that changed.
            const auto it = open_.find(orderId);
            if (it == open_.end())
                continue;
            // A field without a usable value leaves the stored one alone. A leavesQty of 0 is
            // accepted, a price of 0 is not.
            if (price && *price > 0)
                it->second.price = *price;
            if (leaves && *leaves >= 0)
                it->second.usd = *leaves;
            continue;
        }
        const std::string_view symbol = textOf(order.member("symbol"));
        const std::string_view side = textOf(order.member("side"));
        if (symbol.empty() || (side != "Buy" && side != "Sell") || !price || *price <= 0 ||
            !leaves || *leaves < 0) {
            out.resize(start);
            return LiquidationRead::Bad;
        }
        // Other symbols are dropped only after validation, so a malformed row of theirs still
        // makes the message Bad. They are never stored, and their later updates and deletes find
        // no entry.
        if (symbol != BitmexAdapter::UsdContract)
            continue;
        Liquidation liquidation{std::string(BitmexAdapter::Id),
                                std::string(symbol),
                                side == "Sell" ? LiquidatedSide::Long : LiquidatedSide::Short,
                                *leaves,
                                *price,
                                receivedMs};
        // Rows of a partial are stored but not shown. The test must come before remember, after
        // which every insert would look known.
        if (action == Action::Insert && !open_.contains(orderId))
            out.push_back(liquidation);
        remember(orderId, liquidation);
    }
    return LiquidationRead::Liquidations;
}

} // namespace tw::venues
