// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalLine.h"

#include "NumberFormat.h"
#include "VenueList.h"

#include <array>

namespace tw {

namespace {

// clang-format off
constexpr std::array<const char16_t*, 12> WarningWords{
    u"Disconnected", u"Socket error", u" stopped: ", u"not saved", u"failed", u"Error reading",
    u"cannot", u"Sounds missing", u"not a valid", u" waits: ", u"open to others", u"not read: ",
};
// clang-format on

} // namespace

// Turns events into single lines for the journal, each a "<priority>" prefix, the text and one
// closing newline. Ordinary rows get their priority from a search for warning words, while whale
// orders and window summaries are put at the information level. Line breaks inside the texts
// become spaces, because one would split the entry and leave its second half without a prefix.
QString journalPrice(double price) {
    QString text = QString::number(price, 'f', 8);
    // Eight decimals guarantee a point, so the trimming cannot reach the zeros of the whole part:
    // "42000.00000000" stops at "42000.", and the point goes next.
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    const qsizetype point = text.indexOf(u'.');
    const qsizetype digits = point < 0 ? text.size() : point;
    const qsizetype first = text.startsWith(u'-') ? 1 : 0;
    // Working from right to left keeps the positions still to come valid. "96393.3" has five whole
    // digits, so one comma goes in at 2, giving "96,393.3". Stopping above the sign keeps "-123"
    // from becoming "-,123".
    for (qsizetype at = digits - 3; at > first; at -= 3)
        text.insert(at, u',');
    return text;
}

// An order from a venue without an adapter is written with its raw venue id. The texts are filled
// in by one arg call, so a percent sign inside a symbol is not taken for a placeholder.
QByteArray whaleJournalLine(const TakerOrder& order, const radar::Tier& tier) {
    const auto adapter = venues::makeAdapter(order.venue);
    const QString venue = adapter
                              ? QString::fromUtf8(adapter->name().data(),
                                                  static_cast<qsizetype>(adapter->name().size()))
                              : QString::fromStdString(order.venue);
    QString line =
        QStringLiteral("Whale %1 %2 %3 %4 @ %5, %6")
            .arg(order.side == TakerSide::Buy ? QStringLiteral("Buy") : QStringLiteral("Sell"),
                 formatUsd(order.usd), venue, QString::fromStdString(order.symbol),
                 journalPrice(order.price),
                 order.fills == 1 ? QStringLiteral("1 fill")
                                  : QStringLiteral("%1 fills").arg(order.fills));
    if (tier.rank > 0)
        line += QStringLiteral(", tier ") + QString::fromStdString(radar::SizeTiers::label(tier));
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    return QByteArray("<") + QByteArray::number(JournalInfo) + '>' + line.toUtf8() + '\n';
}

QByteArray summaryJournalLine(const QString& asset, const QString& elapsed, double bought,
                              double sold, const QString& word, const QString& markets) {
    QString line = QStringLiteral("Whale window ");
    if (!asset.isEmpty())
        line += asset + u' ';
    line += elapsed + QStringLiteral(": bought ") + formatUsd(bought) + QStringLiteral(", sold ") +
            formatUsd(sold);
    if (!word.isEmpty())
        line += QStringLiteral(", ") + word;
    if (!markets.isEmpty())
        line += QStringLiteral(" (") + markets + u')';
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    return QByteArray("<") + QByteArray::number(JournalInfo) + '>' + line.toUtf8() + '\n';
}

// The search is case-sensitive and runs over the caption and sub-items joined by spaces. A word
// with a leading space, such as " waits: ", therefore also matches at the start of a sub-item.
int journalPriority(const QString& caption, const QStringList& subItems) {
    const QString all = caption + u' ' + subItems.join(u' ');
    for (const char16_t* word : WarningWords)
        if (all.contains(QStringView(word)))
            return JournalWarning;
    return JournalInfo;
}

QByteArray journalLine(const QString& caption, const QStringList& subItems, bool captionIsTime) {
    QStringList parts;
    if (!captionIsTime)
        parts << caption;
    parts << subItems;
    QStringList shown;
    // simplified() folds line breaks and runs of spaces into single spaces, which keeps the entry
    // on one line. Blank and "..." parts are dropped.
    for (const QString& part : parts)
        if (const QString text = part.simplified(); !text.isEmpty() && text != u"...")
            shown << text;
    // The priority is judged on the full caption, even when captionIsTime has left it out of the
    // text.
    return '<' + QByteArray::number(journalPriority(caption, subItems)) + '>' +
           shown.join(u' ').toUtf8() + '\n';
}

} // namespace tw
