// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What one OKX trade is worth in USD. Swaps and futures count contracts of
// a fixed value ("ctVal" in the venue's instrument list): linear ones a
// fraction of the base coin, inverse ones a fixed number of USD. Spot
// trades count the base coin. Instruments are read from their id:
// "BTC-USDT-SWAP", "BTC-USD-220527", "BTC-USDT".

#include <optional>
#include <string_view>

namespace tw::venues {

struct OkxContract {
    enum class Counts { BaseCoin, Usd } counts = Counts::BaseCoin;
    double value = 1; // base coin or USD per unit of "sz"
    bool isContract = false;
};

// None when the instrument's contract value is not known here, or its
// quote is not USD, USDT or USDC.
std::optional<OkxContract> okxContract(std::string_view instrumentId);
double okxUsd(const OkxContract& contract, double size, double price);

} // namespace tw::venues
