// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tw::replay {

// One line of a recording: "<unix ms><TAB><message>", or a bare message as
// in a plain capture with one message per line. A venue other than BitMEX
// stands between them: "<unix ms><TAB><venue><TAB><message>".
struct ReplayLine {
    std::optional<std::int64_t> timeMs;
    std::string_view venue;   // lower-case letters; empty or "bitmex": BitMEX
    std::string_view message; // never blank, never holds LF nor ends with CR
};

// The line without its line end. Nothing for a blank line.
std::optional<ReplayLine> parseReplayLine(std::string_view line);

// The recorded form, ending in LF. A raw line break in the message becomes a
// blank: in JSON it can only stand between tokens, where a blank means the same.
std::string formatReplayLine(std::int64_t timeMs, std::string_view message);
// The same with the venue named, unless it is BitMEX's (old recordings name none).
std::string formatReplayLine(std::int64_t timeMs, std::string_view venue, std::string_view message);

} // namespace tw::replay
