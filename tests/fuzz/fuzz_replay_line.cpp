// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as one line of a recording: a read message is never empty, holds
// no LF and does not end in CR, and writing a read line without CR back gives
// the same reading.
// Any message written with a time reads back with that time.

#include "ReplayLine.h"
#include "ReplayPacer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tw::replay::ReplayPacer pacer(1.0);
    if (const auto line = tw::replay::parseReplayLine(bytes)) {
        if (line->message.empty() || line->message.find('\n') != std::string_view::npos ||
            line->message.back() == '\r')
            std::abort();
        if (line->timeMs && line->message.find('\r') == std::string_view::npos) {
            if (*line->timeMs < 0)
                std::abort();
            const std::string again = tw::replay::formatReplayLine(*line->timeMs, line->message);
            const auto reread = tw::replay::parseReplayLine(again);
            if (!reread || reread->timeMs != line->timeMs || reread->message != line->message)
                std::abort();
        }
        if (pacer.dueAt(line->timeMs) != 0.0) // the first line plays at once
            std::abort();
    }

    // The bytes as a message: the time and every non-break byte survive.
    std::int64_t ms = 0;
    if (size >= sizeof ms)
        std::memcpy(&ms, data, sizeof ms);
    ms &= 0x0000'7fff'ffff'ffff;
    const std::string written = tw::replay::formatReplayLine(ms, bytes);
    const auto reread = tw::replay::parseReplayLine(written);
    const bool blank = bytes.find_first_not_of(" \t\r\n") == std::string_view::npos;
    if (blank != !reread.has_value())
        std::abort();
    if (reread && (reread->timeMs != ms || reread->message.size() != bytes.size()))
        std::abort();
    return 0;
}
