// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplayLine.h"

#include "BitmexAdapter.h"

#include <algorithm>

namespace tw::replay {

namespace {

// Enough for any millisecond time until the year 33658; more digits are read
// as part of a bare message.
constexpr std::size_t MaxTimeDigits = 15;
constexpr std::size_t MaxVenueLetters = 16;

// "binance<TAB>" ahead of a message: a venue id, lower-case letters only.
std::size_t venueLength(std::string_view rest) {
    const std::size_t tab = rest.find('\t');
    if (tab == std::string_view::npos || tab == 0 || tab > MaxVenueLetters)
        return 0;
    const bool letters = std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(tab),
                                     [](char c) { return c >= 'a' && c <= 'z'; });
    return letters ? tab : 0;
}

bool isBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

} // namespace

std::optional<ReplayLine> parseReplayLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    // A line end inside means the caller split wrongly; a lone CR inside is
    // only a byte of the message, read or not by the trade reader.
    if (line.find('\n') != std::string_view::npos || isBlank(line))
        return std::nullopt;

    const std::size_t tab = line.find('\t');
    if (tab != std::string_view::npos && tab > 0 && tab <= MaxTimeDigits &&
        std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(tab),
                    [](char c) { return c >= '0' && c <= '9'; })) {
        std::int64_t ms = 0;
        for (char c : line.substr(0, tab))
            ms = ms * 10 + (c - '0');
        std::string_view message = line.substr(tab + 1);
        std::string_view venue;
        if (const std::size_t letters = venueLength(message)) {
            venue = message.substr(0, letters);
            message.remove_prefix(letters + 1);
        }
        if (isBlank(message))
            return std::nullopt;
        return ReplayLine{ms, venue, message};
    }
    return ReplayLine{std::nullopt, {}, line};
}

std::string formatReplayLine(std::int64_t timeMs, std::string_view message) {
    return formatReplayLine(timeMs, {}, message);
}

std::string formatReplayLine(std::int64_t timeMs, std::string_view venue,
                             std::string_view message) {
    std::string line = std::to_string(std::max<std::int64_t>(timeMs, 0));
    line.reserve(line.size() + venue.size() + message.size() + 3);
    line += '\t';
    // A BitMEX message that would read as a venue's names BitMEX to stay whole.
    if (venue.empty() || venue == venues::BitmexAdapter::Id)
        venue = venueLength(message) ? venues::BitmexAdapter::Id : std::string_view();
    if (!venue.empty())
        line.append(venue).append(1, '\t');
    for (char c : message)
        line += (c == '\r' || c == '\n') ? ' ' : c;
    line += '\n';
    return line;
}

} // namespace tw::replay
