// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Symbols come from the settings file and end up in request targets and
// subscribe messages. Only letters, digits and . _ - are let through, so a
// symbol can never change a URL or a JSON text; the others are left out.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tw::venues {

inline constexpr std::size_t MaxSymbolLength = 40;

bool isMarketSymbol(std::string_view symbol);
std::vector<std::string> marketSymbols(std::span<const std::string> symbols);
// Each symbol between `before` and `after`, separated: ("BTC", "ETH") -> "\"BTC\",\"ETH\"".
std::string joinSymbols(std::span<const std::string> symbols, std::string_view before,
                        std::string_view after, char separator = ',');

} // namespace tw::venues
