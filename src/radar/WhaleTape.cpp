// SPDX-License-Identifier: GPL-3.0-or-later
#include "WhaleTape.h"

#include "ChartHistory.h"

#include <algorithm>
#include <vector>

namespace tw::radar {

// Keeps the latest whale orders and liquidations, newest first, up to Bound rows, and beside them
// the list of rows the filter lets through. Live events and stored history both end in add(),
// which grades the row, drops the oldest when full and updates both lists. The second list holds
// pointers into the first, so the two must change together. In the filter, an empty asset or
// venue, or an unset side, lets any row pass that test.
bool TapeFilter::passes(const TapeRow& row) const {
    if (!liquidations && row.kind == TapeRow::Kind::Liquidation)
        return false;
    if (!asset.empty() && row.asset != asset)
        return false;
    if (!venue.empty() && row.venue != venue)
        return false;
    if (side && row.side != *side)
        return false;
    return row.usd >= minimumUsd;
}

void WhaleTape::addWhale(const TakerOrder& order, std::int64_t receivedMs) {
    TapeRow row;
    row.receivedMs = receivedMs;
    row.venue = order.venue;
    row.symbol = order.symbol;
    row.asset = assets_.assetOf(order.venue, order.symbol);
    row.side = order.side;
    row.usd = order.usd;
    row.price = order.price;
    row.fills = order.fills;
    add(std::move(row));
}

void WhaleTape::addLiquidation(const Liquidation& liquidation, std::int64_t receivedMs) {
    TapeRow row;
    row.kind = TapeRow::Kind::Liquidation;
    row.receivedMs = receivedMs;
    row.venue = liquidation.venue;
    row.symbol = liquidation.symbol;
    row.asset = assets_.assetOf(liquidation.venue, liquidation.symbol);
    // The side is that of the closing order: a long is closed by selling.
    row.side = liquidation.side == LiquidatedSide::Long ? TakerSide::Sell : TakerSide::Buy;
    row.usd = liquidation.usd;
    row.price = liquidation.price;
    add(std::move(row));
}

void WhaleTape::add(TapeRow row) {
    // Needs row.asset and row.usd, so callers fill these in first.
    row.tier = tiers_.tierOf(row.asset, row.usd);
    if (rows_.size() == Bound) {
        // Both lists run newest first, so the oldest row, if shown at all, is the last one shown;
        // its pointer goes before the row it points at.
        if (!shown_.empty() && shown_.back() == &rows_.back())
            shown_.pop_back();
        rows_.pop_back();
    }
    rows_.push_front(std::move(row));
    if (filter_.passes(rows_.front()))
        shown_.push_front(&rows_.front());
    ++revision_;
}

void WhaleTape::fillFrom(history::ChartHistory& history, std::int64_t sinceMs) {
    std::vector<TapeRow> stored;
    const auto venueAndSymbol = [](const QString& market, TapeRow& row) {
        const std::string text = market.toStdString();
        const std::size_t colon = text.find(':');
        row.venue = colon == std::string::npos ? std::string() : text.substr(0, colon);
        row.symbol = colon == std::string::npos ? text : text.substr(colon + 1);
    };
    history.forEachWhale(sinceMs, [&](const history::ChartHistory::Whale& whale) {
        TapeRow row;
        row.receivedMs = whale.timeMs;
        venueAndSymbol(whale.market, row);
        row.side = whale.buy ? TakerSide::Buy : TakerSide::Sell;
        row.usd = whale.usd;
        row.price = whale.price;
        row.fills = whale.fills;
        stored.push_back(std::move(row));
    });
    history.forEachLiquidation(sinceMs, [&](const history::ChartHistory::Liquidation& l) {
        TapeRow row;
        row.kind = TapeRow::Kind::Liquidation;
        row.receivedMs = l.timeMs;
        venueAndSymbol(l.market, row);
        row.side = l.longs ? TakerSide::Sell : TakerSide::Buy;
        row.usd = l.usd;
        row.price = l.price;
        stored.push_back(std::move(row));
    });
    // add() puts each row in front, so the oldest must come first. Being stable, the sort leaves
    // whales before liquidations of the same millisecond.
    std::stable_sort(stored.begin(), stored.end(), [](const TapeRow& a, const TapeRow& b) {
        return a.receivedMs < b.receivedMs;
    });
    // Rows that came before the fill stay the newest.
    for (auto held = rows_.rbegin(); held != rows_.rend(); ++held)
        stored.push_back(std::move(*held));
    rows_.clear();
    shown_.clear();
    ++layoutRevision_;
    // Skips the oldest rows, which add() would only push out again: with Bound + 5 rows, the first
    // 5.
    const std::size_t skip = stored.size() > Bound ? stored.size() - Bound : 0;
    for (std::size_t i = skip; i < stored.size(); ++i) {
        TapeRow& row = stored[i];
        row.asset = assets_.assetOf(row.venue, row.symbol);
        add(std::move(row));
    }
}

void WhaleTape::setFilter(TapeFilter filter) {
    filter_ = std::move(filter);
    // rows_ keeps what the filter hides, so a wider filter brings those rows back.
    shown_.clear();
    for (const TapeRow& row : rows_)
        if (filter_.passes(row))
            shown_.push_back(&row);
    ++revision_;
    ++layoutRevision_;
}

} // namespace tw::radar
