// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChartData.h"

#include <algorithm>

namespace tw::chart {

// Keeps the chart's contents in rings of fixed size and raises the revision as new data is
// accepted. Trades of the drawn market go to the price series, while whales, liquidations and
// windows go to rings of their own. Marks name their market by an index into one shared table of
// keys. A window is opened first and closed later, and closing fills in the newest span. Restored
// items enter the same rings as live ones, so they have to be pushed first to keep the rings in
// time order.
ChartData::ChartData() : whales_(MaxWhales), windows_(MaxWindows), liquidations_(MaxLiquidations) {
    markets_.reserve(MaxMarkets);
}

std::string ChartData::marketKey(const TakerOrder& order) {
    return order.venue + ':' + order.symbol;
}

void ChartData::setPriceMarket(std::string market) {
    // Naming the same market again must not clear the prices already collected.
    if (market == priceMarket_)
        return;
    priceMarket_ = std::move(market);
    prices_.clear();
    ++revision_;
}

std::string ChartData::priceSymbol() const {
    const auto colon = priceMarket_.find(':');
    return colon == std::string::npos ? priceMarket_ : priceMarket_.substr(colon + 1);
}

// Keys are only ever appended, so an index stored in a mark keeps its meaning. With at most 16
// keys a linear search is enough.
int ChartData::marketIndex(std::string_view key) {
    const auto found = std::find(markets_.begin(), markets_.end(), key);
    if (found != markets_.end())
        return static_cast<int>(found - markets_.begin());
    if (markets_.size() == MaxMarkets)
        return static_cast<int>(MaxMarkets - 1); // the rest share the last outline
    markets_.emplace_back(key);
    return static_cast<int>(markets_.size() - 1);
}

bool ChartData::addTrade(const TakerOrder& order, std::int64_t atMs) {
    if (order.price <= 0)
        return false;
    // Compares without building the key: this runs for every trade.
    const std::string_view market(priceMarket_);
    // With no market chosen, the first trade that has a price names it.
    if (market.empty()) {
        priceMarket_ = marketKey(order);
    } else if (market.size() != order.venue.size() + 1 + order.symbol.size() ||
               !market.starts_with(order.venue) || market[order.venue.size()] != ':' ||
               !market.ends_with(order.symbol)) {
        // Nothing has changed at this point, so the caller can switch the market and add the same
        // order again.
        return false;
    }
    prices_.add(atMs, order.price);
    ++revision_;
    return true;
}

void ChartData::addWhale(const TakerOrder& order, std::int64_t atMs) {
    whales_.push(
        {atMs, order.price, order.usd, order.side, order.fills, marketIndex(marketKey(order))});
    ++revision_;
}

void ChartData::addLiquidation(const Liquidation& l, std::int64_t atMs) {
    liquidations_.push({atMs, l.price, l.usd, l.side, marketIndex(l.venue + ':' + l.symbol)});
    ++revision_;
}

void ChartData::windowOpened(std::int64_t atMs) {
    if (!windows_.empty() && windows_.back().open())
        return; // one window at a time
    windows_.push({atMs, 0, {}, 0, 0});
    ++revision_;
}

void ChartData::windowClosed(std::int64_t atMs, std::string_view word, std::uint64_t bought,
                             std::uint64_t sold) {
    if (windows_.empty() || !windows_.back().open())
        windows_.push({atMs, 0, {}, 0, 0}); // a summary without an open seen here
    WindowSpan& window = windows_.back();
    // If the clock stepped back, the span gets zero length: opened at 5000 and closed at 4000, it
    // ends at 5000.
    window.closeMs = std::max(atMs, window.openMs);
    window.word = std::string(word);
    window.bought = bought;
    window.sold = sold;
    ++revision_;
}

void ChartData::restoreWhale(const WhaleMark& whale, std::string_view market) {
    WhaleMark copy = whale;
    // The index in the stored mark is replaced, because it only has meaning within this object's
    // own table.
    copy.market = marketIndex(market);
    whales_.push(copy);
    ++revision_;
}

void ChartData::restoreWindow(const WindowSpan& window) {
    windows_.push(window);
    ++revision_;
}

void ChartData::restoreLiquidation(const LiquidationMark& liquidation, std::string_view market) {
    LiquidationMark copy = liquidation;
    copy.market = marketIndex(market);
    liquidations_.push(copy);
    ++revision_;
}

} // namespace tw::chart
