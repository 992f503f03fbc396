// SPDX-License-Identifier: GPL-3.0-or-later
#include "SentimentWords.h"

#include "BandTable.h"
#include "SideTotals.h"

#include <array>

namespace tw {

namespace {

// Picks the word for a window from its two side totals: the larger side selects the column, and
// its low 32 bits, read as signed, select the row. The rows join without gaps from 100000 up to
// the largest 32-bit value, so a changed limit must be moved in both neighbouring rows.
struct SentimentRow {
    std::int32_t from; // inclusive
    std::int32_t to;   // inclusive
    std::string_view sellsLarger;
    std::string_view buysLarger;
};

// clang-format off
constexpr std::array<SentimentRow, 5> SentimentRows{{
    {  100000,     999999, "Bearish",           "Bullish"},
    { 1000000,    2499999, "Extremely Bearish", "Extremely Bullish"},
    { 2500000,    4599999, "Insanely Bearish",  "Insanely Bullish"},
    { 4600000,   55000000, "Raging Bear",       "Raging Bull"},
    {55000001, 2147483647, "Bearish Rampage",   "Bullish Rampage"},
}};
// clang-format on
constexpr SentimentRow NegativeReading{0, 0, "Bearish Rampage", "Bullish Rampage"};

} // namespace

std::string_view sentimentWord(std::uint64_t buys, std::uint64_t sells) {
    // Compared on the full 64 bits, before any narrowing, so two zero totals are a tie too.
    if (buys == sells)
        return "Borish";
    const bool buysLarger = buys > sells;
    const std::int32_t v = lowSigned32(buysLarger ? buys : sells);
    // The table has no negative rows: a total of 3000000000 reads as -1294967296 and takes the top
    // class here.
    if (v < 0)
        return buysLarger ? NegativeReading.buysLarger : NegativeReading.sellsLarger;
    if (const SentimentRow* row = findBand(SentimentRows, v))
        return buysLarger ? row->buysLarger : row->sellsLarger;
    return {};
}

} // namespace tw
