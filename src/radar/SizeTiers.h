// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Size tiers of a single order, from its own USD and per asset: an order
// of $1,250,000 is of tier "1M" with the default tiers 100k / 250k / 1M /
// 10M. A tier is the largest lower bound the order reaches; an order below
// the first bound has none (rank 0).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw::radar {

struct Tier {
    int rank = 0;             // 0: below the first bound; 1 for the first tier, ...
    std::int64_t fromUsd = 0; // the tier's lower bound; 0 with rank 0
    friend bool operator==(const Tier&, const Tier&) = default;
};

struct TierLine {
    std::optional<std::vector<std::int64_t>> bounds;
    std::string problem; // why the line did not read; empty when it did
};

class SizeTiers {
public:
    static constexpr std::size_t MaxTiers = 8;
    static const std::vector<std::int64_t>& defaultBounds(); // 100k, 250k, 1M, 10M

    // An asset's own bounds (ascending, above 0); others keep the defaults,
    // or the ones set for "*".
    void set(std::string_view asset, std::vector<std::int64_t> bounds);
    const std::vector<std::int64_t>& boundsOf(std::string_view asset) const;
    Tier tierOf(std::string_view asset, double usd) const;

    // "100k 250k 1M 10M": bounds apart by spaces, each a typed amount
    // ("250,000", "1.5M"), strictly ascending, at most MaxTiers.
    static TierLine readLine(std::string_view text);
    // The line readLine reads back: "100k 250k 1M 10M".
    static std::string lineOf(const std::vector<std::int64_t>& bounds);
    // The tier's name: the exact short form of its bound ("1M"); empty for rank 0.
    static std::string label(const Tier& tier);

private:
    struct Own {
        std::string asset;
        std::vector<std::int64_t> bounds;
    };
    std::vector<Own> own_;
    std::optional<std::vector<std::int64_t>> every_;
};

} // namespace tw::radar
