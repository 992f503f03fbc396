/*
 * Turns an event row into one line for the journal, its priority found by looking for known
 * phrases in the row's texts.
 */
#include "JournalLine.h"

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

int journalPriority(const QString& caption, const QStringList& subItems) {
    // Joined with spaces, so a phrase that starts with a space also matches at the start of a
    // sub-item. Case counts.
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
    // simplified() turns line breaks into spaces, which keeps a row on one line.
    for (const QString& part : parts)
        if (const QString text = part.simplified(); !text.isEmpty() && text != u"...")
            shown << text;
    // The caption still counts for the priority when it is not shown.
    return '<' + QByteArray::number(journalPriority(caption, subItems)) + '>' +
           shown.join(u' ').toUtf8() + '\n';
}

} // namespace tw
