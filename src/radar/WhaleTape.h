// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The whale tape's model: one row per whale order, newest first, with the
// liquidations shown interleaved and marked. It keeps the last Bound rows,
// is filled from the history at start, and shows the rows its filter
// passes. No widgets: the window's pane and the CSV export read it.

#include "AssetBook.h"
#include "Liquidation.h"
#include "SizeTiers.h"
#include "TakerOrder.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace tw::history {
class ChartHistory;
}

namespace tw::radar {

struct TapeRow {
    enum class Kind : std::uint8_t { Whale, Liquidation };
    Kind kind = Kind::Whale;
    std::int64_t receivedMs = 0; // this machine's clock, as the history dates rows
    std::string venue;           // the venue's id
    std::string symbol;
    std::string asset;
    // The order's side; a liquidation's is the forced order's (a long closed sells).
    TakerSide side = TakerSide::Buy;
    double usd = 0;
    double price = 0;
    std::uint32_t fills = 1; // 1 for a liquidation
    Tier tier;
};

struct TapeFilter {
    std::string asset; // empty: every asset
    std::string venue; // a venue's id; empty: every venue
    std::optional<TakerSide> side;
    double minimumUsd = 0;
    bool liquidations = true;
    bool passes(const TapeRow& row) const;
    friend bool operator==(const TapeFilter&, const TapeFilter&) = default;
};

class WhaleTape {
public:
    static constexpr std::size_t Bound = 5000;

    WhaleTape(AssetBook& assets, const SizeTiers& tiers) : assets_(assets), tiers_(tiers) {}

    void addWhale(const TakerOrder& order, std::int64_t receivedMs);
    void addLiquidation(const Liquidation& liquidation, std::int64_t receivedMs);
    // The history's whale orders and liquidations from sinceMs on, in time
    // order, older than the rows already held; the last Bound stay.
    void fillFrom(history::ChartHistory& history, std::int64_t sinceMs);

    void setFilter(TapeFilter filter);
    const TapeFilter& filter() const { return filter_; }

    // The rows the filter passes, 0 the newest.
    std::size_t shownCount() const { return shown_.size(); }
    const TapeRow& shown(std::size_t index) const { return *shown_[index]; }
    // Every row kept, whatever the filter.
    std::size_t heldCount() const { return rows_.size(); }
    // Moves on with every row added and every filter change.
    std::uint64_t revision() const { return revision_; }
    // Moves on when the shown rows change other than by a row added at the
    // front and the oldest leaving at the back (a filter, a fill).
    std::uint64_t layoutRevision() const { return layoutRevision_; }

private:
    void add(TapeRow row);

    AssetBook& assets_;
    const SizeTiers& tiers_;
    TapeFilter filter_;
    std::deque<TapeRow> rows_;         // newest first
    std::deque<const TapeRow*> shown_; // into rows_, which keeps references at its ends
    std::uint64_t revision_ = 0;
    std::uint64_t layoutRevision_ = 0;
};

} // namespace tw::radar
