// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a BitMEX text message: parse never throws, appends at most
// one order and only for trades, leaves what was there, and reads the same
// bytes the same way again.

#include "BitmexAdapter.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tw::venues::BitmexAdapter adapter;
    std::vector<tw::venues::TakerFill> out(1);
    out[0].groupKey = 7;
    const auto kind = adapter.parse(bytes, out);
    if (out.empty() || out[0].groupKey != 7)
        std::abort();
    const std::size_t added = out.size() - 1;
    if (added > 1 || (added == 1 && kind != tw::venues::MessageKind::Trades))
        std::abort();
    if (added == 1 &&
        (out[1].order.venue != "bitmex" || out[1].order.fills == 0 || out[1].groupKey != 0))
        std::abort();
    std::vector<tw::venues::TakerFill> again;
    if (adapter.parse(bytes, again) != kind || again.size() != added)
        std::abort();
    if (added == 1 &&
        (again[0].order.size != out[1].order.size || again[0].order.side != out[1].order.side))
        std::abort();
    return 0;
}
