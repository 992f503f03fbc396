// SPDX-License-Identifier: GPL-3.0-or-later
#include "UsdAmount.h"

namespace tw {

namespace {

// Turns a typed amount into whole dollars by working on its digits as text, so no floating-point
// rounding can creep in. The reader strips spaces, the dollar sign and the suffix, splits the rest
// at the point, and joins whole part, decimals and padding zeros into one digit string. Only a
// string short enough to fit is converted to a number. Each refusal returns at once with a
// sentence for the user.
constexpr std::string_view Examples = "type an amount such as 250000, 250,000, 250k or 1.5M";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Built by appending: GCC 12 warns wrongly on literal + std::string at -O3.
UsdAmountReading refused(std::string_view first, std::string_view second = {},
                         std::string_view third = {}) {
    std::string problem;
    problem.reserve(first.size() + second.size() + third.size());
    problem.append(first).append(second).append(third);
    return {std::nullopt, std::move(problem)};
}

// The text in quotes, then why it does not read.
UsdAmountReading refusedText(std::string_view text, std::string_view why,
                             std::string_view more = {}) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(1, '"').append(text).append(1, '"');
    return refused(quoted, why, more);
}

UsdAmountReading notAnAmount(std::string_view text) {
    return refusedText(text, " is not an amount: ", Examples);
}

// The power of ten a suffix stands for, or -1 when the character is none.
int suffixPower(char c) {
    switch (c) {
    case 'k':
    case 'K':
        return 3;
    case 'm':
    case 'M':
        return 6;
    case 'b':
    case 'B':
        return 9;
    default:
        return -1;
    }
}

// Digits with an optional comma before every group of three; false when a
// comma stands anywhere else. Appends the digits alone to `digits`.
bool readWhole(std::string_view part, std::string& digits) {
    if (part.find(',') == std::string_view::npos) {
        digits.append(part);
        return true;
    }
    const std::size_t first = part.find(',');
    // The first group has one to three digits: ",250" and "1250,000" are refused.
    if (first == 0 || first > 3)
        return false;
    digits.append(part.substr(0, first));
    // Each step covers a comma and three digits. In "1,250,000" it stops at 1 and 5 and ends at 9;
    // in "25,00" only three characters remain at 2, so it is refused.
    for (std::size_t at = first; at < part.size(); at += 4) {
        if (part[at] != ',' || part.size() - at < 4)
            return false;
        const std::string_view group = part.substr(at + 1, 3);
        if (group.find(',') != std::string_view::npos)
            return false;
        digits.append(group);
    }
    return true;
}

} // namespace

UsdAmountReading readUsdAmount(std::string_view text) {
    if (text.size() > MaxUsdAmountText)
        return refused("too long to be an amount: ", Examples);
    std::string_view rest = trimmed(text);
    // Messages quote the text with its dollar sign and suffix, which are cut from rest below.
    const std::string_view shown = rest;
    if (rest.empty())
        return refused("empty: ", Examples);
    if (rest.front() == '$')
        rest.remove_prefix(1);

    int power = 0;
    // Only one suffix is taken off; in "1kk" the other k fails the character check below.
    if (!rest.empty() && suffixPower(rest.back()) >= 0) {
        power = suffixPower(rest.back());
        rest.remove_suffix(1);
        rest = trimmed(rest);
    }
    if (rest.empty())
        return notAnAmount(shown);
    for (const char c : rest)
        if (!isDigit(c) && c != ',' && c != '.')
            return notAnAmount(shown);

    const std::size_t point = rest.find('.');
    const std::string_view whole = rest.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : rest.substr(point + 1);
    // Commas group the whole part only, and a second point has no meaning.
    if (fraction.find_first_of(".,") != std::string_view::npos)
        return notAnAmount(shown);
    // Refuses ".5" and "5.": a point needs digits on both sides.
    if (point != std::string_view::npos && (whole.empty() || fraction.empty()))
        return notAnAmount(shown);
    std::string digits;
    if (!readWhole(whole, digits))
        return refusedText(shown, ": commas go between groups of three digits, as in 250,000");

    // Trailing zeros add nothing, so "250.00" still counts as whole dollars.
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    // Each decimal uses up one power of ten: "1.2345k" has four for a power of three and would
    // leave half a dollar.
    if (fraction.size() > static_cast<std::size_t>(power))
        return refusedText(shown, " is not a whole number of dollars");
    digits.append(fraction);
    // Fills up the places the decimals left: "1.5M" gives "1", then "5", then five zeros, which is
    // 1500000.
    digits.append(static_cast<std::size_t>(power) - fraction.size(), '0');

    // Leading zeros must not count towards the digit limit; a string of nothing but zeros is an
    // amount of zero.
    const std::size_t lead = digits.find_first_not_of('0');
    if (lead == std::string::npos)
        return refusedText(shown, ": the amount must be above $0");
    const std::string_view significant = std::string_view(digits).substr(lead);
    constexpr std::size_t MaxDigits = 13; // MaxUsdAmount has 13
    // Checked before converting, so the sum below stays under 10^13 and cannot overflow.
    if (significant.size() > MaxDigits)
        return refusedText(shown, " is above the largest amount, 1000B");
    std::int64_t usd = 0;
    for (const char c : significant)
        usd = usd * 10 + (c - '0');
    // Thirteen digits can still exceed the limit, as 1000000000001 does.
    if (usd > MaxUsdAmount)
        return refusedText(shown, " is above the largest amount, 1000B");
    return {usd, {}};
}

} // namespace tw
