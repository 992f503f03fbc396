// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>

namespace tw {

// The sentiment word of a closed whale window: "Borish" on a tie, otherwise
// the word of the larger side total read as its low 32 bits; empty when that
// reading falls in 0 to 99999.
std::string_view sentimentWord(std::uint64_t buys, std::uint64_t sells);

} // namespace tw
