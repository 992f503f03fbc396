// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tw {

// The one lookup of the level, impact and sentiment tables: the first row
// whose inclusive range [from, to] holds the value, or none.
template <typename Row, std::size_t N>
constexpr const Row* findBand(const std::array<Row, N>& rows, std::int32_t value) {
    for (const Row& row : rows)
        if (value >= row.from && value <= row.to)
            return &row;
    return nullptr;
}

} // namespace tw
