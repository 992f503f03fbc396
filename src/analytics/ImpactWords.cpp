// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImpactWords.h"

#include "BandTable.h"
#include "SideTotals.h"

#include <array>

namespace tw {

namespace {

struct ImpactRow {
    std::int32_t from; // inclusive
    std::int32_t to;   // inclusive
    std::string_view buysLead;
    std::string_view otherwise;
};

// The third class differs between the columns in the case of its first letter.
// clang-format off
constexpr std::array<ImpactRow, 6> ImpactRows{{
    {        0,    350000, "Low",         "Low"},
    {   350001,   4500000, "Mild",        "Mild"},
    {  4500001,   6000000, "moderate",    "Moderate"},
    {  6000001,  10000000, "Severe",      "Severe"},
    { 10000001,  99999999, "Devestating", "Devestating"},
    {100000000, 999999999, "Dragon",      "Dragon"},
}};
// clang-format on

} // namespace

std::string_view impactWord(std::uint64_t buys, std::uint64_t sells) {
    const bool buysLead = buys > sells;
    const std::int32_t v = lowSigned32(buysLead ? buys : sells);
    if (const ImpactRow* row = findBand(ImpactRows, v))
        return buysLead ? row->buysLead : row->otherwise;
    return {};
}

} // namespace tw
