// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>

namespace tw {

// The impact class of the larger side total (the sell total on a tie), read
// as its low 32 bits; empty for 1000000000 and above or a negative reading.
std::string_view impactWord(std::uint64_t buys, std::uint64_t sells);

} // namespace tw
