// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarketSymbol.h"

#include <algorithm>

namespace tw::venues {

// Filters market names and joins names into request text; marketSymbols has to run before
// joinSymbols, which puts symbols into the text without checking or escaping them.
bool isMarketSymbol(std::string_view symbol) {
    // Explicit ranges keep the test independent of the locale and refuse the bytes of non-ASCII
    // characters.
    const auto allowed = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-';
    };
    return !symbol.empty() && symbol.size() <= MaxSymbolLength &&
           std::all_of(symbol.begin(), symbol.end(), allowed);
}

std::vector<std::string> marketSymbols(std::span<const std::string> symbols) {
    std::vector<std::string> kept;
    for (const std::string& symbol : symbols)
        if (isMarketSymbol(symbol))
            kept.push_back(symbol);
    return kept;
}

std::string joinSymbols(std::span<const std::string> symbols, std::string_view before,
                        std::string_view after, char separator) {
    std::string joined;
    for (const std::string& symbol : symbols) {
        // No separator goes before the first symbol, and an empty list gives an empty string.
        if (!joined.empty())
            joined += separator;
        joined.append(before).append(symbol).append(after);
    }
    return joined;
}

} // namespace tw::venues
