// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tw::venues {

// Microseconds since 1970 of an RFC 3339 time, "2026-08-09T21:05:27.596243Z"
// (any number of fraction digits, past microseconds cut; "Z" or an offset).
// None for anything else.
std::optional<std::int64_t> isoTimeMicros(std::string_view text);

} // namespace tw::venues
