// SPDX-License-Identifier: GPL-3.0-or-later
// The man page and --help come from one option table; the page is checked as
// it is installed.

#include "CommandLine.h"
#include "DeskShortcuts.h"
#include "ManPage.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// Holds the manual page against the tables the program itself uses, so that an option or shortcut
// missing from the page fails by name. The option names are taken from the --help text, turned
// into their roff spelling and looked up in the OPTIONS section; the shortcuts are looked up in
// KEYS. Two more tests cover the conversion of plain text to roff and a run of groff over the
// page. A page that cannot be opened reads as empty, which the callers turn into a failure.
QString manPageSource() {
    QFile file(QStringLiteral(TW_MAN_PAGE));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// "--name" and "-n" of every option line of --help.
QStringList helpOptions() {
    const QString help = tw::parseCommandLine({"tidewatch", "--help"}).message;
    // Matches only lines indented by exactly two spaces, so deeper indented text that mentions an
    // option is passed over. "  -h, --help" gives -h and --help; a line without a short form
    // leaves the first group uncaptured.
    static const QRegularExpression line(QStringLiteral("^  (?:-(\\w), )?--([a-z][a-z-]*)"),
                                         QRegularExpression::MultilineOption);
    QStringList names;
    for (const auto& match : line.globalMatch(help)) {
        if (match.hasCaptured(1))
            names << u'-' + match.captured(1);
        names << QStringLiteral("--") + match.captured(2);
    }
    return names;
}

// "--speed" becomes \fB\-\-speed\fR. The closing \fR matters: without it a name would also be
// found as the beginning of a longer option.
QString roffName(const QString& option) {
    return QStringLiteral("\\fB") + QString(option).replace(u'-', QStringLiteral("\\-")) +
           QStringLiteral("\\fR");
}

} // namespace

class TestManPage : public QObject {
    Q_OBJECT
private slots:
    void everyHelpOptionIsInTheManPage();
    void everyShortcutIsInTheManPage();
    void roffText_data();
    void roffText();
    void pageIsCleanRoff();
};

void TestManPage::everyHelpOptionIsInTheManPage() {
    const QString page = manPageSource();
    QVERIFY2(!page.isEmpty(), TW_MAN_PAGE);
    // The newlines on both sides tie the match to a heading line. The search depends on FILES
    // coming after OPTIONS, and after KEYS in the next test; another order fails the check below.
    const qsizetype options = page.indexOf(QStringLiteral("\n.SH OPTIONS\n"));
    const qsizetype files = page.indexOf(QStringLiteral("\n.SH FILES\n"));
    QVERIFY(options > 0 && files > options);
    const QString optionsSection = page.mid(options, files - options);
    const QStringList names = helpOptions();
    // The pattern must have found the options, or the loop proves nothing.
    for (const char* known : {"--help", "-h", "--version", "--config", "--record", "--replay",
                              "--speed", "--export-history"})
        QVERIFY2(names.contains(QLatin1String(known)), known);
    for (const QString& name : names)
        QVERIFY2(optionsSection.contains(roffName(name)), qPrintable(name));
    QVERIFY(!page.contains(u'@'));
}

void TestManPage::everyShortcutIsInTheManPage() {
    const QString page = manPageSource();
    const qsizetype keys = page.indexOf(QStringLiteral("\n.SH KEYS\n"));
    const qsizetype files = page.indexOf(QStringLiteral("\n.SH FILES\n"));
    QVERIFY(keys > 0 && files > keys);
    // The extra 1 keeps the newline in front of .SH FILES. Each entry ends in a newline, so
    // without it the last shortcut of the section would not be found.
    const QString section = page.mid(keys, files - keys + 1);
    for (const tw::DeskShortcut& shortcut : tw::DeskShortcuts) {
        const QString entry = QStringLiteral(".TP\n.B ") + QString::fromLatin1(shortcut.keys) +
                              u'\n' + QString::fromLatin1(shortcut.what) + u'\n';
        QVERIFY2(section.contains(entry), qPrintable(entry));
    }
}

void TestManPage::roffText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("roff");
    QTest::newRow("plain") << "Show the version."
                           << "Show the version.";
    QTest::newRow("option in bold") << "see --replay."
                                    << "see \\fB\\-\\-replay\\fR.";
    // The capital word after an option is its value and is set in italics.
    QTest::newRow("option with a dash") << "--export-history FILE"
                                        << "\\fB\\-\\-export\\-history\\fR \\fIFILE\\fR";
    QTest::newRow("options in brackets") << "[--speed X]"
                                         << "[\\fB\\-\\-speed\\fR \\fIX\\fR]";
    // Only the whole word FILE counts as a value name: FILES stays as it is, while FILE before
    // .csv is set in italics.
    QTest::newRow("value name inside a word stays") << "FILES, FILE.csv"
                                                    << "FILES, \\fIFILE\\fR.csv";
    QTest::newRow("hyphen in a word") << "read-only"
                                      << "read\\-only";
    QTest::newRow("lone dashes") << "a -- b"
                                 << "a \\-\\- b";
    // roff reads a backslash as the start of an escape, so a literal one is written \e; the x
    // after it is plain text.
    QTest::newRow("backslash") << "C:\\x"
                               << "C:\\ex";
    // A line that begins with a dot or an apostrophe is a request to roff and would not be
    // printed. The zero-width \& in front makes it text.
    QTest::newRow("leading dot") << ".hidden file"
                                 << "\\&.hidden file";
    QTest::newRow("leading apostrophe") << "'quoted'"
                                        << "\\&'quoted'";
    QTest::newRow("quotes kept") << "\"Save & Go Back\""
                                 << "\"Save & Go Back\"";
}

void TestManPage::roffText() {
    QFETCH(QString, text);
    QFETCH(QString, roff);
    QCOMPARE(tw::roffText(text), roff);
}

void TestManPage::pageIsCleanRoff() {
    const QString groff = QStandardPaths::findExecutable(QStringLiteral("groff"));
    if (groff.isEmpty())
        QSKIP("groff is not installed");
    QProcess process;
    // -ww turns on all warnings and -z suppresses the formatted page, so only complaints are left
    // to read.
    process.start(groff, {"-man", "-ww", "-z", "-Tutf8", QStringLiteral(TW_MAN_PAGE)});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    // groff can warn and still exit with 0, so standard error has to be empty as well.
    QCOMPARE(process.readAllStandardError(), QByteArray());
}

// No test here needs a window, so the guiless main runs them without a display.
QTEST_GUILESS_MAIN(TestManPage)
#include "tst_man_page.moc"
