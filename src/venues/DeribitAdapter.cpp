// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeribitAdapter.h"

#include "FieldReader.h"
#include "MarketSymbol.h"

#include <array>
#include <cmath>

namespace tw::venues {

namespace {

struct InverseRow {
    std::string_view base;
    double contractUsd;
};

// From the venue's instrument list (contract_size): the only inverse ones.
constexpr std::array<InverseRow, 2> Inverse = {{{"BTC", 10}, {"ETH", 1}}};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

bool isExpiry(std::string_view part) { // "27DEC24", "5JAN24"
    if (part.size() != 6 && part.size() != 7)
        return false;
    const std::size_t day = part.size() - 5;
    for (std::size_t i = 0; i < part.size(); ++i) {
        const bool digit = i < day || i >= day + 3;
        if (digit ? !isDigit(part[i]) : !isUpper(part[i]))
            return false;
    }
    return true;
}

// The answer to a test_request; its id tells it apart from the others.
constexpr std::string_view TestRequestAnswer =
    R"({"jsonrpc":"2.0","id":3,"method":"public/test","params":{}})";

} // namespace

std::optional<DeribitContract> deribitContract(std::string_view instrument) {
    const auto dash = instrument.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    const std::string_view pair = instrument.substr(0, dash);
    const std::string_view kind = instrument.substr(dash + 1);
    if (kind != "PERPETUAL" && !isExpiry(kind))
        return std::nullopt;
    const auto underscore = pair.find('_');
    if (underscore == std::string_view::npos) {
        for (const InverseRow& row : Inverse)
            if (row.base == pair)
                return DeribitContract{true, row.contractUsd};
        return std::nullopt;
    }
    const std::string_view quote = pair.substr(underscore + 1);
    if (underscore == 0 || (quote != "USDC" && quote != "USDT"))
        return std::nullopt;
    return DeribitContract{false, 0};
}

double deribitUsd(const DeribitContract& contract, double amount, double price) {
    return contract.inverse ? amount : amount * price;
}

Endpoint DeribitAdapter::defaultEndpoint() const {
    return {"www.deribit.com", 443, "/ws/api/v2"};
}

std::vector<std::string>
DeribitAdapter::subscribeMessages(std::span<const std::string> symbols) const {
    const std::vector<std::string> kept = marketSymbols(symbols);
    if (kept.empty())
        return {};
    return {R"({"jsonrpc":"2.0","id":1,"method":"public/subscribe","params":{"channels":[)" +
                joinSymbols(kept, R"("trades.)", R"(.100ms")") + "]}}",
            R"({"jsonrpc":"2.0","id":2,"method":"public/set_heartbeat","params":{"interval":)" +
                std::to_string(HeartbeatSecs) + "}}"};
}

KeepAlive DeribitAdapter::keepAlive() const {
    // We send nothing of our own: the venue's test_requests are answered.
    // A minute without a trade is a stalled feed.
    return {0, {}, 60000};
}

int DeribitAdapter::groupWindowMs() const {
    // The 100ms channel pushes what traded in each 100 ms, so one taker's
    // fills come in one push, or in the next should the match straddle the
    // cut: 150 ms holds one more push and the network. A later trade of the
    // market ends the wait sooner.
    return 150;
}

MessageKind DeribitAdapter::parse(std::string_view message, std::vector<TakerFill>& out) {
    answer_ = {};
    const json::Value root = doc_.parse(message);
    if (!root.exists() || root.kind() != json::Kind::Object)
        return MessageKind::Bad;
    // Answers to our requests (subscribe, set_heartbeat, test) and errors.
    if (root.hasMember("id") || root.hasMember("error") || root.hasMember("result"))
        return MessageKind::Control;
    const std::string_view method = textOf(root.member("method"));
    const json::Value params = root.member("params");
    if (method == "heartbeat") {
        if (params.exists() && params.kind() == json::Kind::Object &&
            textOf(params.member("type")) == "test_request")
            answer_ = TestRequestAnswer;
        return MessageKind::Control;
    }
    if (method != "subscription" || !params.exists() || params.kind() != json::Kind::Object ||
        !textOf(params.member("channel")).starts_with("trades."))
        return MessageKind::Unknown;
    const json::Value data = params.member("data");
    if (!data.exists() || data.kind() != json::Kind::Array)
        return MessageKind::Bad;

    const std::size_t start = out.size();
    for (const json::Value trade : data.elements()) {
        const std::string_view symbol = textOf(trade.member("instrument_name"));
        const std::string_view direction = textOf(trade.member("direction"));
        const auto price = decimalOf(trade.member("price"));
        const auto amount = decimalOf(trade.member("amount"));
        const auto time = wholeOf(trade.member("timestamp"));
        const auto seq = wholeOf(trade.member("trade_seq"));
        const bool sideKnown = direction == "buy" || direction == "sell";
        if (symbol.empty() || !sideKnown || !price || *price <= 0 || !amount || *amount < 0 ||
            !time || *time < 0 || !seq || *seq < 0) {
            out.resize(start);
            return MessageKind::Bad;
        }
        // A market whose USD value we cannot tell is not followed.
        const auto contract = deribitContract(symbol);
        if (!contract) {
            out.resize(start);
            return MessageKind::Unknown;
        }
        if (trade.hasMember("block_trade_id"))
            continue;
        TakerFill fill =
            takerFill(id(), symbol, direction == "buy" ? TakerSide::Buy : TakerSide::Sell,
                      deribitUsd(*contract, *amount, *price), *price, *time);
        if (contract->inverse && *amount < 9e15)
            fill.order.size = std::llround(*amount / contract->contractUsd);
        fill.groupKey = runs_.key(symbol, *seq, *time, fill.order.side);
        fill.tradeId = static_cast<std::uint64_t>(*seq);
        out.push_back(std::move(fill));
    }
    return MessageKind::Trades;
}

} // namespace tw::venues
