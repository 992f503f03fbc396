// SPDX-License-Identifier: GPL-3.0-or-later
#include "OkxContracts.h"

#include <array>

namespace tw::venues {

namespace {

// Turns an instrument id into the rule for valuing its trades, and a size and price into USD by
// that rule. okxContract splits the id at its dashes and, for swaps and dated futures, looks the
// pair up in a fixed table. A pair without a row gives no contract, so callers must test the
// result before they pass it to okxUsd.
struct ContractRow {
    std::string_view base;
    std::string_view quote;
    OkxContract::Counts counts;
    double value;
};

// From the venue's instrument list (ctVal); one row covers the swap and
// the dated futures of a pair.
// clang-format off
constexpr std::array<ContractRow, 5> Contracts = {{
    {"BTC", "USDT", OkxContract::Counts::BaseCoin, 0.01},
    {"ETH", "USDT", OkxContract::Counts::BaseCoin, 0.1},
    {"BTC", "USD",  OkxContract::Counts::Usd,      100},
    {"ETH", "USD",  OkxContract::Counts::Usd,      10},
    {"UNI", "USD",  OkxContract::Counts::Usd,      10},
}};
// clang-format on

bool isUsdQuote(std::string_view quote) {
    return quote == "USD" || quote == "USDT" || quote == "USDC";
}

bool isExpiry(std::string_view part) { // "220527"
    if (part.size() != 6)
        return false;
    for (const char c : part)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

std::optional<OkxContract> okxContract(std::string_view instrumentId) {
    const auto dash = instrumentId.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    const std::string_view base = instrumentId.substr(0, dash);
    std::string_view quote = instrumentId.substr(dash + 1);
    std::string_view kind;
    // For BTC-USD-220527 the quote still holds "USD-220527" here; kind has to be cut from it
    // before quote is shortened.
    if (const auto next = quote.find('-'); next != std::string_view::npos) {
        kind = quote.substr(next + 1);
        quote = quote.substr(0, next);
    }
    if (base.empty() || !isUsdQuote(quote))
        return std::nullopt;
    // Spot, such as BTC-USDT: the size already counts coins, so the factor is 1 and no table row
    // is needed.
    if (kind.empty())
        return OkxContract{OkxContract::Counts::BaseCoin, 1, false};
    if (kind != "SWAP" && !isExpiry(kind))
        return std::nullopt;
    for (const ContractRow& row : Contracts)
        if (row.base == base && row.quote == quote)
            return OkxContract{row.counts, row.value, true};
    return std::nullopt;
}

double okxUsd(const OkxContract& contract, double size, double price) {
    // 5 contracts of BTC-USDT-SWAP at 60000 are 5 * 0.01 = 0.05 BTC, so 3000 USD; 5 of
    // BTC-USD-SWAP are 500 USD at any price.
    const double units = size * contract.value;
    return contract.counts == OkxContract::Counts::Usd ? units : units * price;
}

} // namespace tw::venues
