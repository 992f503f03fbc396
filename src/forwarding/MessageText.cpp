// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageText.h"

#include "NumberFormat.h"

namespace tw::forwarding {

namespace {

// Words each event as one line of chat text and folds queued events into a message of limited
// length. messageLine puts the UTC time before the wording that body() picks by the event's kind.
// eventsThatFit and foldedText both build on messageLine and droppedLine, so they must be given
// the same events, dropped count and limit for the count to match the text.
QString onMarket(const AlertEvent& event) {
    return event.market.isEmpty() ? QString() : u" on " % event.market;
}

// As the cascade's row reads: "Longs liquidated: 14 orders, $3,200,000 in
// 6 s", whole seconds rounded up.
QString cascadeLine(const AlertEvent& event) {
    // 5,001 ms and 6,000 ms both give 6; a span of 0 still reads as 1 s.
    const auto seconds = std::max<std::int64_t>(1, (event.spanMs + 999) / 1000);
    return event.side % u"s liquidated: " % QString::number(event.orders) % u" orders, " %
           formatUsd(event.usd) % u" in " % QString::number(seconds) % u" s" % onMarket(event);
}

QString body(const AlertEvent& event) {
    switch (event.kind) {
    case AlertKind::WhaleOrder: {
        QString line = u"Whale " % event.side % u' ' % formatUsd(event.usd) % onMarket(event);
        // A level of 0 or less means there is none to show.
        if (event.level > 0)
            line += u", level " % QString::number(event.level);
        return line;
    }
    case AlertKind::Summary:
        return u"Whale window: " % event.text %
               (event.word.isEmpty() ? QString() : u", " % event.word);
    case AlertKind::Signal:
        return u"TradingView " % event.side.toUpper() % u": " % event.text;
    case AlertKind::Liquidation:
        // Only two or more orders read as a cascade; a single one gets the plain line with its
        // side and amount.
        if (event.orders > 1)
            return cascadeLine(event);
        return u"Liquidation " % event.side % u' ' % formatUsd(event.usd) % onMarket(event);
    case AlertKind::Test:
        return QStringLiteral("Tidewatch test message: forwarding works");
    }
    return {};
}

} // namespace

QString messageLine(const AlertEvent& event) {
    return event.time.toUTC().toString(QStringLiteral("HH:mm:ss")) % u" UTC " % body(event);
}

QString droppedLine(qint64 dropped) {
    return dropped == 1 ? QStringLiteral("(1 older event dropped)")
                        : u'(' % QString::number(dropped) % u" older events dropped)";
}

qsizetype eventsThatFit(const QList<AlertEvent>& events, qint64 dropped, int maxLength) {
    // Each event below adds one for a line end, but the first line has none before it, so -1
    // cancels that. Two lines of 40 give -1 + 41 + 41 = 81, the length of the joined text. With a
    // dropped line of 24, one such event makes 24 + 41 = 65.
    qsizetype length = dropped > 0 ? droppedLine(dropped).size() : -1;
    qsizetype count = 0;
    for (const AlertEvent& event : events) {
        length += 1 + messageLine(event).size(); // with its line end
        if (length > maxLength)
            break;
        ++count;
    }
    return std::max<qsizetype>(count, events.isEmpty() ? 0 : 1);
}

QString foldedText(const QList<AlertEvent>& events, qsizetype count, qint64 dropped,
                   int maxLength) {
    QStringList lines;
    if (dropped > 0)
        lines << droppedLine(dropped);
    for (qsizetype i = 0; i < count && i < events.size(); ++i)
        lines << messageLine(events[i]);
    QString text = lines.join(u'\n');
    // Bites when the first event alone was too long and eventsThatFit still counted it.
    text.truncate(maxLength);
    return text;
}

} // namespace tw::forwarding
