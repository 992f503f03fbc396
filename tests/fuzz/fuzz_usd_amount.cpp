// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a typed threshold: a reading is a whole amount in range with
// no problem, a refusal always says why; the amount written plainly, with
// commas and in thousands reads back the same.

#include "UsdAmount.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string withCommas(std::int64_t usd) {
    std::string plain = std::to_string(usd);
    for (auto at = static_cast<std::ptrdiff_t>(plain.size()) - 3; at > 0; at -= 3)
        plain.insert(static_cast<std::size_t>(at), 1, ',');
    return plain;
}

void readsAs(const std::string& text, std::int64_t usd) {
    const auto again = tw::readUsdAmount(text);
    if (!again.usd || *again.usd != usd)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const tw::UsdAmountReading reading = tw::readUsdAmount(bytes);
    if (reading.usd.has_value() == !reading.problem.empty())
        std::abort();
    if (!reading.usd)
        return 0;
    const std::int64_t usd = *reading.usd;
    if (usd <= 0 || usd > tw::MaxUsdAmount)
        std::abort();
    readsAs(std::to_string(usd), usd);
    readsAs(" $" + withCommas(usd) + " ", usd);
    if (usd % 1000 == 0)
        readsAs(std::to_string(usd / 1000) + "k", usd);
    else
        readsAs(std::to_string(usd / 1000) + "." + std::to_string(1000 + usd % 1000).substr(1) +
                    "K",
                usd);
    return 0;
}
