// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reads a USD amount as a person types it into a threshold field:
// "250000", "250,000", "250k", "1.5M", "$2.5m", "1B". Pure: the same text
// always reads the same, and a text that does not read says why.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

struct UsdAmountReading {
    std::optional<std::int64_t> usd; // whole US dollars, above 0
    std::string problem;             // why the text did not read; empty when it did
};

// The largest amount read: a trillion dollars, far beyond any order.
inline constexpr std::int64_t MaxUsdAmount = 1'000'000'000'000;
// Longest text looked at; anything longer is refused before it is walked.
inline constexpr std::size_t MaxUsdAmountText = 64;

// Accepted: surrounding spaces; an optional "$"; digits, either plain or
// with a comma before every group of three; an optional "." and decimals;
// an optional suffix k (thousand), m (million) or b (billion), either case,
// after optional spaces. The amount must come to whole dollars, above 0 and
// at most MaxUsdAmount. Nothing else reads (no signs, exponents, other
// separators or words).
UsdAmountReading readUsdAmount(std::string_view text);

} // namespace tw
