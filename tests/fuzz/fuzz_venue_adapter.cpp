// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as one text message of a venue (TW_VENUE, one fuzzer per venue):
// the parser never crashes, appends fills only when it reports trades, and
// every fill is a sane order (finite non-negative USD, positive price, at
// least one trade). The fills then go through the grouper, which must give
// back every trade it was handed.

#include "IsoTime.h"
#include "OrderGrouper.h"
#include "VenueList.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

tw::venues::VenueAdapter& adapter() {
    static const auto made = tw::venues::makeAdapter(TW_VENUE);
    if (!made)
        std::abort();
    return *made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<tw::venues::TakerFill> fills;
    const auto kind = adapter().parse(bytes, fills);
    if (kind != tw::venues::MessageKind::Trades && !fills.empty())
        std::abort();
    // An answer only to a request the venue made (Deribit's test_request).
    if (!adapter().answer().empty() && kind != tw::venues::MessageKind::Control)
        std::abort();

    std::uint64_t trades = 0;
    for (const tw::venues::TakerFill& fill : fills) {
        const tw::TakerOrder& o = fill.order;
        if (!std::isfinite(o.usd) || o.usd < 0 || !std::isfinite(o.price) || o.price <= 0 ||
            o.fills < 1 || o.symbol.empty() || o.venue != TW_VENUE)
            std::abort();
        // A taker named is a whole address.
        if (!o.taker.empty() && (o.taker.text().size() != tw::WalletAddress::Length ||
                                 !o.taker.text().starts_with("0x")))
            std::abort();
        trades += o.fills;
    }
    // Every market followed: orders of several wait side by side.
    tw::venues::OrderGrouper grouper;
    std::vector<tw::TakerOrder> orders;
    for (const tw::venues::TakerFill& fill : fills)
        grouper.add(fill, orders);
    grouper.flush(orders);
    for (const tw::TakerOrder& o : orders)
        trades -= o.fills;
    if (trades != 0 || orders.size() > fills.size())
        std::abort();

    // Coinbase's times are read by hand: any text at all is a time or none.
    if (const auto micros = tw::venues::isoTimeMicros(bytes); micros && bytes.size() < 20)
        std::abort();
    return 0;
}
