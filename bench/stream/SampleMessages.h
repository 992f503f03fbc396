// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The real captures, one message per line.

#include <fstream>
#include <string>
#include <vector>

namespace tw::bench {

// Loads newline-separated text files for the benchmarks; tradeMessages reads one fixed file this
// way. Trailing carriage returns are stripped and blank lines dropped, so "a\r\n\r\nb" gives "a"
// and "b". A file that can't be opened gives an empty vector.
inline std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

inline std::vector<std::string> tradeMessages() {
    return readLines(TW_TEST_DATA_DIR "/exchange/trade_messages.jsonl");
}

} // namespace tw::bench
