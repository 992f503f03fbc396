// SPDX-License-Identifier: GPL-3.0-or-later
#include "SizeTiers.h"

#include "UsdAmount.h"
#include "UsdText.h"

#include <algorithm>

namespace tw::radar {

// Grades a single order by the bounds of its asset: the asset's own if set, else those set for
// "*", else the defaults here. A typed line is read into bounds and written back from them with
// exactAmount(). set() takes bounds as given; the ascending order that the search in tierOf()
// relies on is checked in readLine().
const std::vector<std::int64_t>& SizeTiers::defaultBounds() {
    static const std::vector<std::int64_t> bounds{100'000, 250'000, 1'000'000, 10'000'000};
    return bounds;
}

void SizeTiers::set(std::string_view asset, std::vector<std::int64_t> bounds) {
    if (asset == "*") {
        every_ = std::move(bounds);
        return;
    }
    for (Own& own : own_)
        if (own.asset == asset) {
            own.bounds = std::move(bounds);
            return;
        }
    own_.push_back({std::string(asset), std::move(bounds)});
}

// The reference points into this object or at the static defaults, so a later set() can invalidate
// it.
const std::vector<std::int64_t>& SizeTiers::boundsOf(std::string_view asset) const {
    for (const Own& own : own_)
        if (own.asset == asset)
            return own.bounds;
    return every_ ? *every_ : defaultBounds();
}

Tier SizeTiers::tierOf(std::string_view asset, double usd) const {
    const std::vector<std::int64_t>& bounds = boundsOf(asset);
    // The first bound above the order; the one before it is the tier.
    const auto above =
        std::upper_bound(bounds.begin(), bounds.end(), usd, [](double value, std::int64_t bound) {
            return value < static_cast<double>(bound);
        });
    // With the default bounds, 1,250,000 stops at 10M, index 3: rank 3, from 1M. A bound itself
    // counts as reached: 250,000 gives rank 2.
    const auto rank = static_cast<int>(above - bounds.begin());
    return rank == 0 ? Tier{} : Tier{rank, *(above - 1)};
}

TierLine SizeTiers::readLine(std::string_view text) {
    std::vector<std::int64_t> bounds;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t begin = text.find_first_not_of(" \t", at);
        if (begin == std::string_view::npos)
            break;
        std::size_t end = text.find_first_of(" \t", begin);
        if (end == std::string_view::npos)
            end = text.size();
        const UsdAmountReading reading = readUsdAmount(text.substr(begin, end - begin));
        if (!reading.usd)
            return {std::nullopt, reading.problem};
        // An equal amount is refused too: with "100k 100k" tierOf() could never give the first of
        // the two tiers.
        if (!bounds.empty() && *reading.usd <= bounds.back())
            return {std::nullopt, std::string("tiers must rise: ")
                                      .append(exactAmount(*reading.usd))
                                      .append(" after ")
                                      .append(exactAmount(bounds.back()))};
        bounds.push_back(*reading.usd);
        // Checked after the push, so the ninth amount is the one refused.
        if (bounds.size() > MaxTiers)
            return {std::nullopt,
                    std::string("at most ").append(std::to_string(MaxTiers)).append(" tiers")};
        at = end;
    }
    if (bounds.empty())
        return {std::nullopt, "no tiers: write them as 100k 250k 1M 10M"};
    return {std::move(bounds), {}};
}

std::string SizeTiers::lineOf(const std::vector<std::int64_t>& bounds) {
    std::string line;
    for (const std::int64_t bound : bounds) {
        if (!line.empty())
            line += ' ';
        line += exactAmount(bound);
    }
    return line;
}

std::string SizeTiers::label(const Tier& tier) {
    return tier.rank == 0 ? std::string() : exactAmount(tier.fromUsd);
}

} // namespace tw::radar
