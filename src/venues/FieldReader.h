// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading the fields venues send: numbers that come as strings ("65114.20",
// "1652459199958") as often as bare numbers, and plain texts. Each gives no
// value for a missing field or one that is not what it should be, so a
// parser can reject a trade instead of reading half of it.

#include "JsonReader.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace tw::venues {

// No price or size a venue sends comes near this; below it, products and
// sums of them stay finite.
inline constexpr double MaxDecimal = 1e15;

// A decimal of magnitude up to MaxDecimal from a string or a number.
std::optional<double> decimalOf(json::Value value);
// A whole number from an integer or a string of digits.
std::optional<std::int64_t> wholeOf(json::Value value);
// The text of a string; empty for anything else.
std::string_view textOf(json::Value value);
// true/false; none for anything else.
std::optional<bool> flagOf(json::Value value);

} // namespace tw::venues
