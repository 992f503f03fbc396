// SPDX-License-Identifier: GPL-3.0-or-later
#include "BitmexAdapter.h"
#include "DiagnosticText.h"
#include "StreamConnection.h"

#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <optional>

namespace {

// The two sides the exchange sends, shared rather than built per message.
QString sideText(std::string_view side) {
    static const QString buy = QStringLiteral("Buy");
    static const QString sell = QStringLiteral("Sell");
    if (side == "Buy")
        return buy;
    if (side == "Sell")
        return sell;
    // Any other side, an empty one included, is passed on as it came.
    return QString::fromUtf8(side.data(), static_cast<qsizetype>(side.size()));
}

void writeLastException(const QByteArray& text) {
    // The path is relative to the working directory, and Truncate keeps only the latest text.
    QFile file(QStringLiteral("LastException.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return; // not reported either
    const std::string normalised = tw::withCrLfLineBreaks(
        std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    file.write(normalised.data(), static_cast<qint64>(normalised.size()));
}

} // namespace

namespace tw {

// The reader's own steps at the points of the walk where the text takes them:
// the price before each size, the gauge and the auto-copy at the first side.
// Beside other markets they belong to the market the message names, and to
// none when it is not followed.
class StreamConnection::ReaderSteps final : public venues::BitmexTradeWalk {
public:
    // alone: the one market's path, every message counted for it.
    ReaderSteps(StreamConnection& stream, bool alone)
        : stream_(stream), alone_(alone), shown_(alone && stream.shown()) {}

    void beforeSize(const json::Value& trade, json::TextBuffer& buffer) override {
        StreamView& view = stream_.view_;
        if (!alone_ && !market_) {
            market_ = stream_.marketOf(trade);
            shown_ = market_->shown;
        }
        if (!shown_)
            return;
        if (view.showPriceInCaption())
            view.showCaptionPrice(trade.member("price").textInto(buffer));
        if (view.displayMarketPrice()) {
            view.showMarketPrice(trade.member("price").asInteger());
            stream_.state_.LastMarketPrice =
                static_cast<std::int32_t>(trade.member("price").asInteger());
        }
    }

    void firstSide(const json::Value& trade, std::string_view side,
                   json::TextBuffer& buffer) override {
        StreamView& view = stream_.view_;
        const QString firstSide = sideText(side);
        if (alone_ ? !stream_.counted() : !(market_ && market_->counted))
            return;
        view.FirstTradeGaugeStep(firstSide);
        if (shown_ && view.autoCopyOn()) {
            const std::string_view price = trade.member("price").textInto(buffer);
            view.AutoCopyPrice(
                firstSide, QString::fromUtf8(price.data(), static_cast<qsizetype>(price.size())));
        }
    }

    // Whether the message's order counts for a followed market.
    bool followed() const { return alone_ || (market_ && market_->followed); }

private:
    StreamConnection& stream_;
    bool alone_;
    bool shown_;
    std::optional<MessageMarket> market_; // beside other markets, read at the first trade
};

void StreamConnection::WebSocketsDataAvailable(std::string_view chunk) {
    // Our system code page is UTF-8: the bytes are the 8-bit text as they came.
    QByteArray text = QByteArray::fromRawData(chunk.data(), static_cast<qsizetype>(chunk.size()));
    if (!PrepareJson(text))
        return;
    // A liquidation goes to its own sink, never to the trade reader.
    if (liquidations_ &&
        liquidations_->read({text.constData(), std::size_t(text.size())},
                            QDateTime::currentMSecsSinceEpoch(), session_.counters().unreadable))
        return;
    try {
        json::TextBuffer buffer;
        const json::Value message =
            json_.parse({text.constData(), static_cast<std::size_t>(text.size())});
        fills_.clear();
        const bool alone = this->alone();
        ReaderSteps steps(*this, alone);
        if (venues::BitmexAdapter::read(message, buffer, &steps, fills_) !=
            venues::MessageKind::Trades)
            return;
        std::int32_t total = 0;
        for (venues::TakerFill& fill : fills_) {
            total = static_cast<std::int32_t>(fill.order.size);
            if (alone) {
                fill.order.symbol = symbol_;
                fill.order.usd = static_cast<double>(fill.order.size);
            }
            if (orders_ && steps.followed())
                orders_->takerOrder(fill.order);
        }
        auto& counters = session_.counters();
        ++counters.tradeMessages;
        counters.contracts += total;
        counters.lastTotal = total;
    } catch (...) {
        ++session_.counters().unreadable;
        writeLastException(text);
    }
}

void StreamConnection::setMarketSymbols(std::vector<std::string> symbols) {
    oneSymbol_ = symbols.size() <= 1;
    if (!symbols.empty())
        symbol_ = symbols.front();
    symbols_ = std::move(symbols);
}

bool StreamConnection::alone() const {
    return oneSymbol_ && (!orders_ || !orders_->severalMarkets());
}

StreamConnection::MessageMarket StreamConnection::marketOf(const json::Value& firstTrade) const {
    // As the adapter names the order: the first trade's symbol, or XBTUSD.
    const json::Value member = firstTrade.member("symbol");
    const std::string symbol =
        member.exists() ? member.asText() : std::string(venues::BitmexAdapter::UsdContract);
    MessageMarket market;
    market.followed = std::find(symbols_.begin(), symbols_.end(), symbol) != symbols_.end();
    market.counted =
        market.followed && (!orders_ || orders_->countsOrdersOf(venues::BitmexAdapter::Id, symbol));
    market.shown =
        market.followed && (!orders_ || orders_->showsPriceOf(venues::BitmexAdapter::Id, symbol));
    return market;
}

bool StreamConnection::PrepareJson(QByteArray& Text) {
    if (!state_.CanReceiveJson)
        return false;
    // "Trimmed is not empty": some byte above 32 (no copy of the text).
    const auto hasContent = [](const QByteArray& t) {
        for (const char c : t)
            if (static_cast<unsigned char>(c) > 32)
                return true;
        return false;
    };
    if (hasContent(Text)) {
        // A brace at 0 needs no cut, and text without one (-1) goes to the parser whole. 42{"a":1}
        // becomes {"a":1}.
        const qsizetype brace = Text.indexOf('{');
        if (brace > 0)
            Text.remove(0, brace);
    }
    return hasContent(Text);
}

} // namespace tw
