#include "DiagnosticText.h"
#include "StreamConnection.h"

#include <QFile>
#include <charconv>

namespace {

// The two sides the exchange sends, shared rather than built per message.
QString sideText(std::string_view side) {
    static const QString buy = QStringLiteral("Buy");
    static const QString sell = QStringLiteral("Sell");
    if (side == "Buy")
        return buy;
    if (side == "Sell")
        return sell;
    return QString::fromUtf8(side.data(), static_cast<qsizetype>(side.size()));
}

void writeLastException(const QByteArray& text) {
    QFile file(QStringLiteral("LastException.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return; // not reported either
    const std::string normalised = tw::withCrLfLineBreaks(
        std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    file.write(normalised.data(), static_cast<qint64>(normalised.size()));
}

// One BitMEX trade message as one taker order: its contracts are USD.
tw::TakerOrder takerOrderOf(const tw::json::Value& lastTrade, std::uint32_t total,
                            const QString& firstSide, std::uint32_t trades,
                            tw::json::TextBuffer& buffer) {
    tw::TakerOrder order;
    order.venue = "bitmex";
    order.symbol = lastTrade.member("symbol").textInto(buffer);
    order.side = firstSide == u"Sell" ? tw::TakerSide::Sell : tw::TakerSide::Buy;
    order.size = static_cast<std::int32_t>(total);
    order.usd = static_cast<double>(order.size);
    order.fills = trades;
    const std::string_view price = lastTrade.member("price").textInto(buffer);
    std::from_chars(price.data(), price.data() + price.size(), order.price);
    return order;
}

} // namespace

namespace tw {

void StreamConnection::WebSocketsDataAvailable(std::string_view chunk) {
    // Our system code page is UTF-8: the bytes are the 8-bit text as they came.
    QByteArray text = QByteArray::fromRawData(chunk.data(), static_cast<qsizetype>(chunk.size()));
    if (!PrepareJson(text))
        return;
    try {
        json::TextBuffer buffer;
        const json::Value message =
            json_.parse({text.constData(), static_cast<std::size_t>(text.size())});
        if (!message.hasMember("data"))
            return;
        if (message.memberText("table", buffer) != "trade")
            return;
        std::uint32_t total = 0; // 32-bit signed sum that wraps
        QString firstSide;
        int index = 0;
        json::Value lastTrade;
        for (const json::Value trade : message.member("data").elements()) {
            lastTrade = trade;
            if (view_.showPriceInCaption())
                view_.showCaptionPrice(trade.member("price").textInto(buffer));
            if (view_.displayMarketPrice()) {
                view_.showMarketPrice(trade.member("price").asInteger());
                state_.LastMarketPrice =
                    static_cast<std::int32_t>(trade.member("price").asInteger());
            }
            total += static_cast<std::uint32_t>(trade.member("size").asInteger());
            if (index == 0) {
                firstSide = sideText(trade.member("side").textInto(buffer));
                view_.FirstTradeGaugeStep(firstSide);
                if (view_.autoCopyOn()) {
                    const std::string_view price = trade.member("price").textInto(buffer);
                    view_.AutoCopyPrice(
                        firstSide,
                        QString::fromUtf8(price.data(), static_cast<qsizetype>(price.size())));
                }
            }
            ++index;
        }
        if (index > 0) {
            // A message the chart cannot read is still counted and analysed.
            try {
                view_.TakerOrderRead(takerOrderOf(lastTrade, total, firstSide,
                                                  static_cast<std::uint32_t>(index), buffer));
            } catch (...) {
            }
        }
        view_.WhaleStep(static_cast<std::int32_t>(total), firstSide);
        auto& counters = session_.counters();
        ++counters.tradeMessages;
        counters.contracts += static_cast<std::int32_t>(total);
        counters.lastTotal = static_cast<std::int32_t>(total);
    } catch (...) {
        ++session_.counters().unreadable;
        writeLastException(text);
    }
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
        const qsizetype brace = Text.indexOf('{');
        if (brace > 0)
            Text.remove(0, brace);
    }
    return hasContent(Text);
}

} // namespace tw
