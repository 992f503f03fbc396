// SPDX-License-Identifier: GPL-3.0-or-later
#include "UsdText.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace tw::radar {

namespace {

// Turns USD amounts into short text in two ways that share the unit table: compactUsd() rounds for
// display, exactAmount() shortens only where no dollar is lost. The table runs from the largest
// unit down; exactAmount() walks it in that order, and compactUsd() indexes it from the other end.
struct Unit {
    std::int64_t size;
    char suffix;
};
constexpr std::array Units{Unit{1'000'000'000, 'B'}, Unit{1'000'000, 'M'}, Unit{1'000, 'k'}};

std::string trimmedDecimals(std::string text) {
    // Without this check the zeros of "100" would go too and leave "1".
    if (text.find('.') == std::string::npos)
        return text;
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

std::string fixed(double value, int decimals) {
    std::array<char, 48> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, value);
    return buffer.data();
}

// "$" before, the suffix after; appended, as GCC 12 warns wrongly on "$" + text at -O3.
std::string dollars(const std::string& number, char suffix) {
    std::string out(1, '$');
    out.append(number);
    if (suffix)
        out.push_back(suffix);
    return out;
}

} // namespace

std::string compactUsd(double usd) {
    if (!std::isfinite(usd) || usd < 0)
        usd = 0;
    // Units ascending: k, M, B; -1 for none.
    const auto unitAt = [](int i) { return Units[static_cast<std::size_t>(2 - i)]; };
    int unit = -1;
    for (int i = 0; i < 3; ++i)
        if (usd >= static_cast<double>(unitAt(i).size))
            unit = i;
    if (unit < 0 && std::round(usd) >= 1000)
        unit = 0; // 999.6 reads "$1k"
    if (unit < 0)
        return dollars(fixed(std::round(usd), 0), 0);
    for (;;) {
        const double scaled = usd / static_cast<double>(unitAt(unit).size);
        const int decimals = scaled >= 100 ? 0 : scaled >= 10 ? 1 : 2;
        const double step = std::pow(10, decimals);
        // Rounding can reach the next unit: 999,950 scales to 999.95k and rounds to 1000, so the
        // loop goes round again with M and gives "$1M". B has no next unit and stays.
        const double rounded = std::round(scaled * step) / step;
        if (rounded >= 1000 && unit < 2) {
            ++unit; // "$1M", not "$1000k"
            continue;
        }
        return dollars(trimmedDecimals(fixed(rounded, decimals)), unitAt(unit).suffix);
    }
}

std::string exactAmount(std::int64_t usd) {
    for (const Unit& unit : Units) {
        if (usd < unit.size)
            continue;
        const std::int64_t rest = usd % unit.size;
        std::string text = std::to_string(usd / unit.size);
        if (rest == 0)
            return text + unit.suffix;
        // Adding the unit keeps the leading zeros: for 1,050,000 the rest 50,000 becomes
        // "1050000", then "050000", then "05", giving "1.05M".
        std::string decimals = std::to_string(unit.size + rest).substr(1);
        while (decimals.back() == '0')
            decimals.pop_back();
        // 1,234,500 needs four decimals as M, so the loop goes on to k and returns "1234.5k".
        if (decimals.size() <= 2)
            return text + '.' + decimals + unit.suffix;
    }
    return std::to_string(usd);
}

} // namespace tw::radar
