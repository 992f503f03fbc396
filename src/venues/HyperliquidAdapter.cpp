// SPDX-License-Identifier: GPL-3.0-or-later
#include "HyperliquidAdapter.h"

#include "FieldReader.h"
#include "MarketSymbol.h"

#include <algorithm>

namespace tw::venues {

namespace {

// Turns Hyperliquid trade messages into taker fills, folding neighbouring fills of one order into
// one entry. A subscribe answer marks its coin as awaiting a snapshot; the next trades message for
// that coin clears the mark and yields no fills, though its trades are still remembered. Each
// trade then passes checks in order: readable, not a repeat, not from a snapshot, and of known USD
// value. The waiting coins and the table of remembered trades live on between messages, so
// messages must be parsed in the order they arrive.
bool isAddress(std::string_view text) {
    if (text.size() != 42 || !text.starts_with("0x"))
        return false;
    return std::all_of(text.begin() + 2, text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

// A missing or empty hash counts as zero too, so such fills are matched by taker and time instead.
bool isZeroHash(std::string_view hash) {
    if (hash.starts_with("0x"))
        hash.remove_prefix(2);
    return std::all_of(hash.begin(), hash.end(), [](char c) { return c == '0'; });
}

// Spot pairs ("@107", "PURR/USDC") and builders' perpetuals ("xyz:XYZ100")
// may settle in tokens other than USDC: their USD value is not known here.
bool isValued(std::string_view coin) {
    return coin.find_first_of("@/:") == std::string_view::npos;
}

} // namespace

// An entry of the wrong length or with a non-hex character gives an empty taker, not an error: the
// trade still counts, just without a wallet.
std::string_view hyperliquidTaker(bool takerBought, std::string_view buyer,
                                  std::string_view seller) {
    const std::string_view taker = takerBought ? buyer : seller;
    return isAddress(taker) ? taker : std::string_view();
}

Endpoint HyperliquidAdapter::defaultEndpoint() const {
    return {"api.hyperliquid.xyz", 443, "/ws"};
}

std::vector<std::string>
HyperliquidAdapter::subscribeMessages(std::span<const std::string> symbols) const {
    std::vector<std::string> messages;
    for (const std::string& coin : marketSymbols(symbols))
        messages.push_back(R"({"method":"subscribe","subscription":{"type":"trades","coin":")" +
                           coin + "\"}}");
    return messages;
}

KeepAlive HyperliquidAdapter::keepAlive() const {
    // Half the venue's minute; pongs do not count as life, a minute without
    // a trade is a stalled feed.
    return {30000, R"({"method":"ping"})", 60000};
}

int HyperliquidAdapter::groupWindowMs() const {
    // Trades are pushed once a block, and a taker order matches within one
    // transaction of one block: its fills come in one message, folded here.
    return 0;
}

MessageKind HyperliquidAdapter::readAnswer(json::Value data) {
    if (!data.exists() || data.kind() != json::Kind::Object)
        return MessageKind::Control;
    const json::Value subscription = data.member("subscription");
    if (!subscription.exists() || subscription.kind() != json::Kind::Object ||
        textOf(subscription.member("type")) != "trades")
        return MessageKind::Control;
    const std::string_view coin = textOf(subscription.member("coin"));
    const std::string_view method = textOf(data.member("method"));
    // A coin is listed at most once, so one snapshot clears it; an unsubscribe drops the mark, or
    // a later subscription's state would be confused with it.
    const auto at = std::find(awaitingSnapshot_.begin(), awaitingSnapshot_.end(), coin);
    // Only coins Tidewatch can have asked for.
    if (method == "subscribe" && at == awaitingSnapshot_.end() && isMarketSymbol(coin) &&
        awaitingSnapshot_.size() < 1000)
        awaitingSnapshot_.emplace_back(coin);
    else if (method == "unsubscribe" && at != awaitingSnapshot_.end())
        awaitingSnapshot_.erase(at);
    return MessageKind::Control;
}

bool HyperliquidAdapter::seenBefore(std::uint64_t tid, std::int64_t timeMs) {
    // A tid is unique together with its time. 0 marks an empty slot.
    std::uint64_t key = tid ^ (static_cast<std::uint64_t>(timeMs) * 0x9E3779B97F4A7C15ull);
    // A key of 0 would match an empty slot and pass for a repeat.
    if (key == 0)
        key = 1;
    const std::uint64_t mixed = (key ^ (key >> 31)) * 0xBF58476D1CE4E5B9ull;
    // The remainder picks one of the 2048 sets and Ways turns it into a slot: remainder 5 starts
    // at slot 20 and covers 20 to 23. The start therefore never exceeds 8188, within the 8192
    // slots.
    const auto set = seen_.begin() + static_cast<std::ptrdiff_t>((mixed >> 40) % Sets * Ways);
    const auto end = set + Ways;
    // A hit leaves the order in the set as it is, so age counts from when a trade was first
    // stored.
    if (std::find(set, end, key) != end)
        return true;
    // Newest first: the oldest drops off the end.
    std::move_backward(set, end - 1, end);
    *set = key;
    return false;
}

MessageKind HyperliquidAdapter::parse(std::string_view message, std::vector<TakerFill>& out) {
    const json::Value root = doc_.parse(message);
    if (!root.exists() || root.kind() != json::Kind::Object)
        return MessageKind::Bad;
    const std::string_view channel = textOf(root.member("channel"));
    if (channel == "subscriptionResponse")
        return readAnswer(root.member("data"));
    // Pongs and errors ({"channel":"error","data":"Already subscribed"}).
    if (channel == "pong" || channel == "error")
        return MessageKind::Control;
    if (channel != "trades")
        return MessageKind::Unknown;
    const json::Value data = root.member("data");
    if (!data.exists() || data.kind() != json::Kind::Array)
        return MessageKind::Bad;

    // Each message holds one coin's trades: its first says whose snapshot it is.
    bool snapshot = false;
    for (const json::Value trade : data.elements()) {
        const auto at = std::find(awaitingSnapshot_.begin(), awaitingSnapshot_.end(),
                                  textOf(trade.member("coin")));
        // Cleared at once, so the coin's next message counts as live trades.
        if (at != awaitingSnapshot_.end()) {
            awaitingSnapshot_.erase(at);
            snapshot = true;
        }
        break;
    }

    // Entries before this belong to earlier messages: folding never reaches back to them, and a
    // bad trade cuts the list back to here.
    const std::size_t start = out.size();
    bool valued = false;
    bool unvalued = false;
    std::string_view lastHash;
    std::int64_t lastTime = 0;
    for (const json::Value trade : data.elements()) {
        const std::string_view coin = textOf(trade.member("coin"));
        const std::string_view sideText = textOf(trade.member("side"));
        const auto price = decimalOf(trade.member("px"));
        const auto size = decimalOf(trade.member("sz"));
        const auto time = wholeOf(trade.member("time"));
        const bool sideKnown = sideText == "B" || sideText == "A";
        // A size of zero is let through, a price of zero is not.
        if (coin.empty() || !sideKnown || !price || !size || *price <= 0 || *size < 0 || !time ||
            *time < 0) {
            // One unreadable trade drops the fills this message has added so far, so no half-read
            // message gets out.
            out.resize(start);
            return MessageKind::Bad;
        }
        // Comes before the snapshot test so that snapshot trades are remembered as well. A trade
        // with no positive tid cannot be told from a repeat and is counted.
        if (const auto tid = wholeOf(trade.member("tid"));
            tid && *tid > 0 && seenBefore(static_cast<std::uint64_t>(*tid), *time))
            continue;
        if (snapshot)
            continue;
        if (!isValued(coin)) {
            unvalued = true;
            continue;
        }
        // Repeats and snapshot trades set neither flag, so a message of nothing but repeats still
        // ends as Trades.
        valued = true;
        const bool bought = sideText == "B";
        const TakerSide side = bought ? TakerSide::Buy : TakerSide::Sell;
        std::string_view taker;
        if (const json::Value users = trade.member("users");
            users.exists() && users.kind() == json::Kind::Array) {
            std::string_view pair[2];
            std::size_t n = 0;
            for (const json::Value user : users.elements()) {
                if (n < 2)
                    pair[n] = textOf(user);
                // Counts past two on purpose: a list of three users must not be taken for a buyer
                // and a seller.
                ++n;
            }
            if (n == 2)
                taker = hyperliquidTaker(bought, pair[0], pair[1]);
        }
        const std::string_view hash = textOf(trade.member("hash"));
        const bool zeroHash = isZeroHash(hash);

        // Compared with the last entry alone, so a fill of the same order that follows another
        // taker's starts a new entry.
        if (out.size() > start) {
            TakerOrder& order = out.back().order;
            // Two unknown takers compare equal here; with a zero hash the next test then refuses
            // them, as time alone does not show one order.
            const bool sameTaker = order.taker.text() == taker;
            const bool sameMatch =
                zeroHash ? !taker.empty() && *time == lastTime : hash == lastHash;
            if (order.side == side && order.symbol == coin && sameTaker && sameMatch) {
                // The value adds up while the price is the latest fill's: 0.5 at 60000 and then
                // 0.25 at 60010 give 45002.5 USD at price 60010.
                order.usd += *size * *price;
                order.price = *price;
                order.timeMs = *time;
                ++order.fills;
                continue;
            }
        }
        TakerFill fill = takerFill(id(), coin, side, *size * *price, *price, *time);
        fill.order.taker = WalletAddress(taker);
        // tids are hashes, not rising numbers: repeats are told apart above.
        out.push_back(std::move(fill));
        lastHash = hash;
        lastTime = *time;
    }
    if (snapshot)
        return MessageKind::Snapshot;
    // Only markets whose USD value is not known here.
    return unvalued && !valued ? MessageKind::Unknown : MessageKind::Trades;
}

} // namespace tw::venues
