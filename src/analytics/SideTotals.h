// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace tw {

// Side totals are unsigned 64-bit; every classification reads only their
// low 32 bits, as a signed number.
constexpr std::int32_t lowSigned32(std::uint64_t total) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(total));
}

// A signed message total or weight added to a side total: widened with its
// sign, wrapping silently.
constexpr std::uint64_t addSigned(std::uint64_t total, std::int64_t amount) {
    return total + static_cast<std::uint64_t>(amount);
}

// Whale counts and ticks are 32-bit and wrap rather than overflow.
constexpr std::int32_t addWrapped32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

} // namespace tw
