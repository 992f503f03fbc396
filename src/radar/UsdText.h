// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Short USD texts for the radar's rows and tiers.

#include <cstdint>
#include <string>

namespace tw::radar {

// Three significant digits with k, M or B: "$1.25M", "$250k", "$96.4k", "$950".
std::string compactUsd(double usd);
// An exact short form that readUsdAmount reads back to the same amount:
// "100k", "1.5M", "10M", "2.25B"; plain digits when no suffix is exact with
// at most two decimals ("123456").
std::string exactAmount(std::int64_t usd);

} // namespace tw::radar
