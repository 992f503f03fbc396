// SPDX-License-Identifier: GPL-3.0-or-later
#include "BaseAsset.h"

#include <array>

namespace tw::venues {

namespace {

// clang-format off
// Longest first where one ends another (FDUSD, BUSD before USD).
constexpr std::array QuoteSuffixes{
    std::string_view("USDT"),
    std::string_view("USDC"),
    std::string_view("FDUSD"),
    std::string_view("BUSD"),
    std::string_view("USD"),
    std::string_view("PERP"),
};
// clang-format on

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// "1000PEPE" -> "PEPE": venues list cheap coins by a thousand or a million.
std::string withoutMultiplier(std::string asset) {
    std::size_t digits = 0;
    while (digits < asset.size() && asset[digits] >= '0' && asset[digits] <= '9')
        ++digits;
    if (digits < 4 || digits == asset.size() || asset[0] != '1' ||
        asset.find_first_not_of('0', 1) < digits)
        return asset;
    return asset.substr(digits);
}

} // namespace

std::string commonBaseAsset(std::string_view symbol) {
    std::string asset = upper(symbol);
    if (const std::size_t cut = asset.find_first_of("-_/"); cut != std::string::npos && cut > 0)
        asset.resize(cut);
    for (const std::string_view quote : QuoteSuffixes)
        if (asset.size() > quote.size() && asset.ends_with(quote)) {
            asset.resize(asset.size() - quote.size());
            break;
        }
    asset = withoutMultiplier(std::move(asset));
    if (asset == "XBT")
        return "BTC";
    return asset;
}

} // namespace tw::venues
