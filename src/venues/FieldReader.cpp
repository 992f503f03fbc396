// SPDX-License-Identifier: GPL-3.0-or-later
#include "FieldReader.h"

#include <charconv>
#include <cmath>

namespace tw::venues {

namespace {

// Turns single JSON values into doubles, whole numbers, texts and flags, giving nothing for a
// missing or unsuitable one. The kind is checked first, then text is converted whole or refused.
// No state is kept between calls.
bool isString(json::Value value) {
    return value.exists() && value.kind() == json::Kind::String;
}

bool isNumber(json::Value value) {
    return value.exists() &&
           (value.kind() == json::Kind::Integer || value.kind() == json::Kind::Number);
}

} // namespace

std::optional<double> decimalOf(json::Value value) {
    json::TextBuffer buffer;
    std::string_view text;
    if (isString(value) || isNumber(value))
        text = value.textInto(buffer);
    // Covers a missing value, a wrong kind such as true, and an empty string.
    if (text.empty())
        return std::nullopt;
    double result = 0;
    if (const auto plain = json::plainDecimal(text)) {
        result = *plain; // the common form, read as from_chars would
    } else {
        const char* last = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), last, result);
        if (ec != std::errc() || ptr != last)
            return std::nullopt;
    }
    // Negated so that NaN, which fails the comparison, is refused along with infinity.
    if (!(std::fabs(result) <= MaxDecimal))
        return std::nullopt;
    return result;
}

std::optional<std::int64_t> wholeOf(json::Value value) {
    if (!value.exists())
        return std::nullopt;
    if (value.kind() == json::Kind::Integer)
        return value.asInteger();
    const std::string_view text = textOf(value);
    if (text.empty())
        return std::nullopt;
    std::int64_t result = 0;
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), last, result);
    // "12.5" stops at the point and a number past 64 bits reports an error: both give none rather
    // than a cut value.
    if (ec != std::errc() || ptr != last)
        return std::nullopt;
    return result;
}

std::string_view textOf(json::Value value) {
    if (!isString(value))
        return {};
    json::TextBuffer unused; // strings never need it
    // The view outlives the local buffer, so this holds only while strings are never written into
    // it.
    return value.textInto(unused);
}

std::optional<bool> flagOf(json::Value value) {
    if (!value.exists())
        return std::nullopt;
    if (value.kind() == json::Kind::True)
        return true;
    if (value.kind() == json::Kind::False)
        return false;
    return std::nullopt;
}

} // namespace tw::venues
