// SPDX-License-Identifier: GPL-3.0-or-later
#include "BitmexAdapter.h"

#include "Digits.h"

#include <charconv>
#include <chrono>
#include <optional>

namespace tw::venues {

namespace {

// "2024-05-01T12:00:01.234Z" as Unix ms; 0 for any other form.
std::int64_t isoTimeMs(std::string_view text) {
    // The length test comes first so that the fixed positions after it are in range. Exactly three
    // millisecond digits and a closing "Z" are required, so a time with an offset or without a
    // fraction gives 0.
    if (text.size() != 24 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != '.' || text[23] != 'Z')
        return 0;
    const auto year = parseDigits(text.substr(0, 4));
    const auto month = parseDigits(text.substr(5, 2));
    const auto day = parseDigits(text.substr(8, 2));
    const auto hour = parseDigits(text.substr(11, 2));
    const auto minute = parseDigits(text.substr(14, 2));
    const auto second = parseDigits(text.substr(17, 2));
    const auto ms = parseDigits(text.substr(20, 3));
    if (!year || !month || !day || !hour || !minute || !second || !ms)
        return 0;
    using namespace std::chrono;
    // Building the date checks nothing by itself: 2023-02-29 gets this far and is turned away by
    // ok() before it is converted to days.
    const year_month_day date{std::chrono::year(*year),
                              std::chrono::month(static_cast<unsigned>(*month)),
                              std::chrono::day(static_cast<unsigned>(*day))};
    if (!date.ok())
        return 0;
    const std::int64_t days = sys_days(date).time_since_epoch().count();
    // Days become hours, minutes, then ms: "1970-01-02T00:00:01.234Z" is day 1, so 1440 minutes,
    // 86400000 ms, and 86401234 with the seconds and ms added.
    return ((days * 24 + *hour) * 60 + *minute) * 60000 + *second * 1000 + *ms;
}

// Text that does not start with a number leaves the result at 0, since from_chars writes nothing
// on failure.
double number(const json::Value& value, json::TextBuffer& buffer) {
    const std::string_view text = value.textInto(buffer);
    double out = 0;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

} // namespace

std::string BitmexAdapter::upgradeTarget(const Endpoint& endpoint,
                                         std::span<const std::string> symbols) const {
    std::string target = "wss://" + endpoint.host + endpoint.path + "?subscribe=";
    // Symbols go in as given, each with its own "trade:" prefix: XBTUSD and ETHUSD give
    // "trade:XBTUSD,trade:ETHUSD".
    for (std::size_t i = 0; i < symbols.size(); ++i)
        target.append(i ? ",trade:" : "trade:").append(symbols[i]);
    return target;
}

MessageKind BitmexAdapter::read(const json::Value& message, json::TextBuffer& buffer,
                                BitmexTradeWalk* walk, std::vector<TakerFill>& out) {
    if (!message.hasMember("data"))
        return MessageKind::Control; // the welcome, subscribe answers
    if (message.memberText("table", buffer) != "trade")
        return MessageKind::Unknown;
    std::uint32_t total = 0; // the 32-bit sum that wraps
    double foreignNotional = 0;
    TakerFill fill;
    TakerOrder& order = fill.order;
    std::uint32_t index = 0;
    for (const json::Value trade : message.member("data").elements()) {
        if (walk)
            walk->beforeSize(trade, buffer);
        // Summed unsigned because unsigned overflow is defined to wrap, while signed overflow is
        // not.
        total += static_cast<std::uint32_t>(trade.member("size").asInteger());
        // Side, symbol and time come from the first trade alone. Any side but the exact text "Buy"
        // counts as a sell.
        if (index == 0) {
            const std::string_view side = trade.member("side").textInto(buffer);
            order.side = side == "Buy" ? TakerSide::Buy : TakerSide::Sell;
            if (walk)
                walk->firstSide(trade, side, buffer);
            const json::Value symbol = trade.member("symbol");
            order.symbol = symbol.exists() ? symbol.asText() : std::string(UsdContract);
            const json::Value time = trade.member("timestamp");
            order.timeMs = time.exists() ? isoTimeMs(time.textInto(buffer)) : 0;
        }
        // Each price replaces the one before, so the order ends with the last price given; a trade
        // without one changes nothing.
        if (const json::Value price = trade.member("price"); price.exists())
            order.price = number(price, buffer);
        if (const json::Value notional = trade.member("foreignNotional"); notional.exists())
            foreignNotional += number(notional, buffer);
        ++index;
    }
    // An empty "data" array is still a trade message, but adds no order.
    if (index == 0)
        return MessageKind::Trades;
    order.venue = std::string(Id);
    order.fills = index;
    // Read back as signed: two sizes of 2000000000 sum to 4000000000, which becomes -294967296.
    order.size = static_cast<std::int32_t>(total);
    // XBTUSD sizes of 100, 200 and 300 give 600 USD whatever "foreignNotional" says; other
    // contracts rely on that field, and stay at 0 without it.
    order.usd = order.symbol == UsdContract ? static_cast<double>(order.size) : foreignNotional;
    out.push_back(std::move(fill));
    return MessageKind::Trades;
}

std::string BitmexAdapter::baseAsset(std::string_view symbol) const {
    constexpr std::string_view MonthCodes = "FGHJKMNQUVXZ";
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The date must go first, because commonBaseAsset looks for a quote currency only at the end.
    // "XBTH25" ends in two digits after "H", leaving "XBT", which becomes "BTC"; "XBTUSD" has no
    // digits there and passes whole.
    if (symbol.size() > 3 && digit(symbol.back()) && digit(symbol[symbol.size() - 2]) &&
        MonthCodes.find(symbol[symbol.size() - 3]) != std::string_view::npos)
        symbol.remove_suffix(3);
    return commonBaseAsset(symbol);
}

MessageKind BitmexAdapter::parse(std::string_view message, std::vector<TakerFill>& out) {
    // The reader's cut: frame bytes ahead of the first "{" are not the message.
    if (const auto brace = message.find('{'); brace != std::string_view::npos)
        message.remove_prefix(brace);
    // Remembered so that a failure drops only what this call added and keeps the caller's earlier
    // fills.
    const std::size_t before = out.size();
    try {
        json::TextBuffer buffer;
        return read(json_.parse(message), buffer, nullptr, out);
    } catch (const std::exception&) {
        out.resize(before);
        return MessageKind::Bad;
    }
}

} // namespace tw::venues
