// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BoundedRing.h"
#include "Liquidation.h"
#include "PriceSeries.h"
#include "TakerOrder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw::chart {

struct WhaleMark {
    std::int64_t timeMs = 0;
    double price = 0;
    double usd = 0;
    TakerSide side = TakerSide::Buy;
    std::uint32_t fills = 1;
    int market = 0; // index into ChartData::markets()
};

// A liquidation the window showed: at its time and price, its side the
// position that was closed.
struct LiquidationMark {
    std::int64_t timeMs = 0;
    double price = 0;
    double usd = 0;
    LiquidatedSide side = LiquidatedSide::Long;
    int market = 0; // index into ChartData::markets()
};

struct WindowSpan {
    std::int64_t openMs = 0;
    std::int64_t closeMs = 0; // 0 while the window is open
    std::string word;         // the summary's sentiment word; may be empty
    std::uint64_t bought = 0; // contracts, as the summary row shows them
    std::uint64_t sold = 0;
    bool open() const { return closeMs == 0; }
};

// What the chart shows, fed by the trade path: every taker order for the
// price, the whale orders for bubbles, and the whale windows as they open and
// close; and by the liquidation path: the liquidations shown. Times are the receive times on this
// machine's clock, the clock the whale windows run on. Every part has a fixed budget.
class ChartData {
public:
    static constexpr std::size_t MaxWhales = 4096;
    static constexpr std::size_t MaxWindows = 1024;
    static constexpr std::size_t MaxLiquidations = 4096;
    static constexpr std::size_t MaxMarkets = 16;

    ChartData();

    // The market whose price is drawn, "venue:symbol"; empty follows the
    // first market that trades.
    void setPriceMarket(std::string market);
    const std::string& priceMarket() const { return priceMarket_; }

    // True when the order is of the market drawn.
    bool addTrade(const TakerOrder& order, std::int64_t atMs);
    void addWhale(const TakerOrder& order, std::int64_t atMs);
    void addLiquidation(const Liquidation& liquidation, std::int64_t atMs);
    void windowOpened(std::int64_t atMs);
    void windowClosed(std::int64_t atMs, std::string_view word, std::uint64_t bought,
                      std::uint64_t sold);
    // A whale and a closed window from the store, oldest first.
    void restoreWhale(const WhaleMark& whale, std::string_view market);
    void restoreWindow(const WindowSpan& window);
    void restoreLiquidation(const LiquidationMark& liquidation, std::string_view market);

    const PriceSeries& prices() const { return prices_; }
    PriceSeries& prices() { return prices_; }
    const BoundedRing<WhaleMark>& whales() const { return whales_; }
    const BoundedRing<WindowSpan>& windows() const { return windows_; }
    const BoundedRing<LiquidationMark>& liquidations() const { return liquidations_; }
    const std::vector<std::string>& markets() const { return markets_; }
    // The market shown as a title: the symbol alone.
    std::string priceSymbol() const;

    // Grows by one with every change, so a drawing knows when it is stale.
    std::uint64_t revision() const { return revision_; }

    static std::string marketKey(const TakerOrder& order);

private:
    int marketIndex(std::string_view key);

    std::string priceMarket_;
    PriceSeries prices_;
    BoundedRing<WhaleMark> whales_;
    BoundedRing<WindowSpan> windows_;
    BoundedRing<LiquidationMark> liquidations_;
    std::vector<std::string> markets_;
    std::uint64_t revision_ = 0;
};

} // namespace tw::chart
