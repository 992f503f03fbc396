// SPDX-License-Identifier: GPL-3.0-or-later
#include "ManPage.h"

#include "CommandLineOptions.h"
#include "DeskShortcuts.h"

#include <QStringBuilder>
#include <QStringList>

namespace tw {

namespace {

// Builds the man page's generated sections as roff source from the option, usage and shortcut
// tables and puts them into the hand-written page. manPage() drives it: each section function
// walks one table and returns finished lines, running text goes through roffText(), and option and
// key names go through escaped(). No state is kept between calls, so the page depends on just the
// tables, the source and the version.
QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool isValueName(QStringView word) {
    for (const CommandLineOption& option : commandLineOptions())
        if (!option.valueName.empty() && word == fromView(option.valueName))
            return true;
    return false;
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// Works on the source characters one by one, so a backslash added for a dash is not escaped again:
// "a-b" becomes "a\-b".
QString escaped(QStringView text) {
    QString out;
    for (const QChar c : text) {
        if (c == u'\\')
            out += u"\\e";
        else if (c == u'-')
            out += u"\\-";
        else
            out += c;
    }
    return out;
}

QString optionTitle(const CommandLineOption& option) {
    QString title;
    if (!option.shortName.empty())
        title = u"\\fB\\-" % escaped(fromView(option.shortName)) % u"\\fR, ";
    title += u"\\fB\\-\\-" % escaped(fromView(option.longName)) % u"\\fR";
    if (!option.valueName.empty())
        title += u" \\fI" % fromView(option.valueName) % u"\\fR";
    return title;
}

QString optionsSection() {
    QString out;
    for (const CommandLineOption& option : commandLineOptions()) {
        // .TP takes the next line as the tag, so the title must stay on one line; .IP keeps later
        // paragraphs indented under the same option.
        out += u".TP\n" % optionTitle(option) % u'\n';
        const std::string_view text = option.manual.empty() ? option.help : option.manual;
        const QStringList paragraphs = fromView(text).split(QStringLiteral("\n\n"));
        for (qsizetype i = 0; i < paragraphs.size(); ++i)
            out += (i == 0 ? QString() : QStringLiteral(".IP\n")) % roffText(paragraphs[i]) % u'\n';
    }
    return out;
}

QString synopsisSection() {
    QString out;
    bool first = true;
    for (const std::string_view usage : commandLineUsages()) {
        if (!first)
            out += u".br\n";
        first = false;
        out += u".B tidewatch\n" % roffText(fromView(usage)) % u'\n';
    }
    return out;
}

QString keysSection() {
    QString out;
    for (const DeskShortcut& shortcut : DeskShortcuts)
        out += u".TP\n.B " % escaped(fromView(shortcut.keys)) % u'\n' %
               roffText(fromView(shortcut.what)) % u'\n';
    return out;
}

} // namespace

QString roffText(QStringView text) {
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const bool wordStart = i == 0 || !isWordChar(text[i - 1]);
        if (wordStart && text.mid(i).startsWith(u"--") && i + 2 < text.size() &&
            text[i + 2].isLower()) {
            // A dash belongs to the name when a lowercase letter follows it, so "--log-file-" ends
            // before its last dash.
            qsizetype end = i + 2;
            while (end < text.size() &&
                   (text[end].isLower() || text[end].isDigit() ||
                    (text[end] == u'-' && end + 1 < text.size() && text[end + 1].isLower())))
                ++end;
            out += u"\\fB" % escaped(text.mid(i, end - i)) % u"\\fR";
            i = end;
            continue;
        }
        // Whole words are compared, so a value name X is set in italics on its own but not inside
        // "XY".
        if (wordStart && isWordChar(text[i])) {
            qsizetype end = i;
            while (end < text.size() && isWordChar(text[end]))
                ++end;
            const QStringView word = text.mid(i, end - i);
            out += isValueName(word) ? u"\\fI" % word.toString() % u"\\fR" : word.toString();
            i = end;
            continue;
        }
        out += escaped(text.mid(i, 1));
        ++i;
    }
    // A line that starts with a dot or an apostrophe would be a request.
    if (out.startsWith(u'.') || out.startsWith(u'\''))
        out.prepend(u"\\&");
    return out;
}

QString manPage(const QString& source, QStringView version) {
    QString page = source;
    page.replace(QStringLiteral("@PROJECT_VERSION@"), version.toString());
    // The marker's newline is part of the match, as the section's lines bring their own; a marker
    // not followed directly by a newline stays in the page.
    page.replace(QStringLiteral("@TW_SYNOPSIS@\n"), synopsisSection());
    page.replace(QStringLiteral("@TW_OPTIONS@\n"), optionsSection());
    page.replace(QStringLiteral("@TW_KEYS@\n"), keysSection());
    return page;
}

} // namespace tw
