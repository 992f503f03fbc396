// SPDX-License-Identifier: GPL-3.0-or-later
#include "IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using tw::IniFile;

// Checks IniFile as a text document: parsing keeps the whole text, setValue() changes as little of
// it as it can, and text() gives it back. Most tests parse a short string, change a key and
// compare the full result, so comments, blanks, line ends and unknown keys count as much as the
// values. Others cover how numbers are read and how files are loaded and saved. The last test runs
// the parser over the examples in the README, which ties that document to the code.
class TestIniFile : public QObject {
    Q_OBJECT
private slots:
    void readInteger_data();
    void readInteger();
    void namesMatchWithoutCase();
    void unknownContentSurvivesWrites();
    void replacedValueKeepsTheKeyAsWritten_data();
    void replacedValueKeepsTheKeyAsWritten();
    void newKeysGoAtTheEndOfTheirSection();
    void newSectionAndEmptyDocument();
    void lineEndsAreKept();
    void missingFileReadsEmptyAndUnwritablePathFails();
    void byteOrderMarkIsSkippedAndKept();
    void readmeSettingsCopyAsPrinted();
};

void TestIniFile::readInteger_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("expected");
    // The default is 7: it shows wherever the value is not an integer.
    QTest::newRow("decimal") << "2" << qint64(2);
    QTest::newRow("negative") << "-1" << qint64(-1);
    QTest::newRow("hex 0x") << "0x10" << qint64(16);
    // A dollar sign marks hexadecimal as well as 0x does: 1F is 16 + 15 = 31.
    QTest::newRow("hex dollar") << "$1F" << qint64(31);
    QTest::newRow("zero") << "0" << qint64(0);
    QTest::newRow("double zero") << "00" << qint64(0);
    // Blanks around the number are ignored, but text after it is not: "1a" below gives the default
    // and not 1.
    QTest::newRow("blanks around") << "  5 " << qint64(5);
    QTest::newRow("word") << "yes" << qint64(7);
    QTest::newRow("true") << "true" << qint64(7);
    QTest::newRow("empty") << "" << qint64(7);
    QTest::newRow("bare 0x") << "0x" << qint64(7);
    QTest::newRow("bare dollar") << "$" << qint64(7);
    QTest::newRow("trailing text") << "1a" << qint64(7);
    QTest::newRow("bad hex digit") << "$1G" << qint64(7);
    QTest::newRow("largest") << "9223372036854775807" << qint64(9223372036854775807);
    // Written as a subtraction because 9223372036854775808 does not fit a signed 64-bit literal,
    // even with a minus sign before it.
    QTest::newRow("smallest") << "-9223372036854775808" << qint64(-9223372036854775807 - 1);
    QTest::newRow("one past the largest") << "9223372036854775808" << qint64(7);
    QTest::newRow("one past the smallest") << "-9223372036854775809" << qint64(7);
    // This is 2^64 + 80, which would come out as 80 if the digits were allowed to overflow.
    QTest::newRow("20 digits") << "18446744073709551696" << qint64(7);
    QTest::newRow("would wrap to 18400") << "-18446744073709533216" << qint64(7);
    // As a signed number these bits would be -1. The value lies above the largest signed one, so
    // the default is expected.
    QTest::newRow("64-bit hex") << "0xFFFFFFFFFFFFFFFF" << qint64(7);
}

void TestIniFile::readInteger() {
    QFETCH(QString, value);
    QFETCH(qint64, expected);
    const IniFile ini = IniFile::parse("[default]\nkey=" + value.toStdString() + "\n");
    QCOMPARE(ini.readInteger("default", "key", 7), expected);
    // Any integer other than 0 reads as true. The default here is true to match the 7 above: where
    // the value is no integer, expected is 7 and both calls fall back alike.
    QCOMPARE(ini.readBool("default", "key", true), expected != 0);
}

void TestIniFile::namesMatchWithoutCase() {
    const IniFile ini = IniFile::parse("[DEFAULT]\nSTAYONTOP=1\n");
    QCOMPARE(ini.value("default", "StayOnTop").value_or(""), std::string("1"));
    QVERIFY(!ini.value("default", "transparency"));
    QVERIFY(!ini.value("other", "StayOnTop"));
}

void TestIniFile::unknownContentSurvivesWrites() {
    const std::string before = "; a comment\n[default]\nfoo=bar\nStayOnTop=0\n\n[stream]\n"
                               "host=example.org\n";
    IniFile ini = IniFile::parse(before);
    // The name is given in other letter case on purpose: it must find the existing line and change
    // only its value, not add a second key.
    ini.setValue("default", "stayontop", "1");
    QCOMPARE(ini.text(), std::string("; a comment\n[default]\nfoo=bar\nStayOnTop=1\n\n[stream]\n"
                                     "host=example.org\n"));
}

void TestIniFile::replacedValueKeepsTheKeyAsWritten_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("capitals") << QByteArray("STAYONTOP=0") << QByteArray("STAYONTOP=1");
    QTest::newRow("lower case") << QByteArray("stayontop=0") << QByteArray("stayontop=1");
    QTest::newRow("blanks around =") << QByteArray("StayOnTop = 0") << QByteArray("StayOnTop = 1");
    // Only the old value is replaced. The indent, the tabs around "=" and the tab at the end all
    // stay.
    QTest::newRow("indented, tabs")
        << QByteArray("  StayOnTop\t=\t0\t") << QByteArray("  StayOnTop\t=\t1\t");
    QTest::newRow("empty value") << QByteArray("StayOnTop=") << QByteArray("StayOnTop=1");
    // The new value goes after the blank that follows "=", so the line keeps its spacing.
    QTest::newRow("blank value") << QByteArray("StayOnTop = ") << QByteArray("StayOnTop = 1");
    // The six characters of 0x0000 shrink to one, and the blank after them stays.
    QTest::newRow("longer old value")
        << QByteArray("StayOnTop=0x0000 ") << QByteArray("StayOnTop=1 ");
}

void TestIniFile::replacedValueKeepsTheKeyAsWritten() {
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, saved);
    // Each row runs with both kinds of line end. With CRLF the CR must belong to the line end and
    // not to the value. The x=y line shows that the next line is left alone.
    for (const std::string eol : {"\n", "\r\n"}) {
        IniFile ini = IniFile::parse("[Default]" + eol + line.toStdString() + eol + "x=y" + eol);
        ini.setValue("default", "StayOnTop", "1");
        QCOMPARE(ini.text(), "[Default]" + eol + saved.toStdString() + eol + "x=y" + eol);
        QCOMPARE(ini.value("default", "StayOnTop").value_or(""), std::string("1"));
    }
}

void TestIniFile::newKeysGoAtTheEndOfTheirSection() {
    IniFile ini = IniFile::parse("[default]\na=1\n\n[other]\nb=2\n");
    // The new key goes before the blank line that separates the sections, so it stays next to the
    // keys it belongs to.
    ini.setValue("default", "c", "3");
    ini.setValue("other", "d", "4");
    QCOMPARE(ini.text(), std::string("[default]\na=1\nc=3\n\n[other]\nb=2\nd=4\n"));
}

void TestIniFile::newSectionAndEmptyDocument() {
    IniFile ini;
    // The first call creates the section and the second must find it again, or the header would
    // appear twice.
    ini.setValue("default", "autoconnect", "1");
    ini.setValue("default", "PriceTaskbar", "0");
    QCOMPARE(ini.text(), std::string("[default]\nautoconnect=1\nPriceTaskbar=0\n"));
    // The last line has no newline, so one must be added before the new header; otherwise the text
    // would read "y=1[default]".
    IniFile noFinalNewline = IniFile::parse("[x]\ny=1");
    noFinalNewline.setValue("default", "a", "0");
    QCOMPARE(noFinalNewline.text(), std::string("[x]\ny=1\n[default]\na=0\n"));
}

void TestIniFile::lineEndsAreKept() {
    IniFile ini = IniFile::parse("[default]\r\nalert1=1\r\n");
    ini.setValue("default", "alert1", "0");
    QCOMPARE(ini.text(), std::string("[default]\r\nalert1=0\r\n"));
    // A CR alone at the end ends no line: a line added after it must not join it.
    IniFile lastCr = IniFile::parse("[default]\r\nalert1=1\r");
    // The line feed put after the lone CR completes the old line end. The added line itself ends
    // in a plain line feed, although the first line uses CRLF.
    lastCr.setValue("default", "alert2", "0");
    QCOMPARE(lastCr.text(), std::string("[default]\r\nalert1=1\r\nalert2=0\n"));
    QCOMPARE(IniFile::parse(lastCr.text()).value("default", "alert2").value_or(""),
             std::string("0"));
}

void TestIniFile::missingFileReadsEmptyAndUnwritablePathFails() {
    QTemporaryDir dir;
    const std::filesystem::path missing = dir.filePath(QStringLiteral("none.ini")).toStdString();
    // Loading a file that does not exist gives an empty document, and it must not create the file.
    QCOMPARE(IniFile::load(missing).text(), std::string());
    QVERIFY(!std::filesystem::exists(missing));
    // Below a regular file nothing can be written, whoever runs the test.
    const std::filesystem::path blocker = dir.filePath(QStringLiteral("file")).toStdString();
    // This save makes the regular file that the next check uses as if it were a folder.
    QVERIFY(tw::saveIniFile(IniFile::parse("x"), blocker));
    QVERIFY(!tw::saveIniFile(IniFile::parse("[a]\n"), blocker / "whales.ini"));
}

void TestIniFile::byteOrderMarkIsSkippedAndKept() {
    const std::string bom = "\xEF\xBB\xBF";
    IniFile ini = IniFile::parse(bom + "[default]\r\nalert1=1\r\n");
    QCOMPARE(ini.value("default", "alert1").value_or(""), std::string("1"));
    ini.setValue("default", "alert1", "0");
    ini.setValue("default", "alert2", "0");
    // The changed line keeps its CRLF, while the added one ends in a line feed alone. The three
    // bytes of the mark stay in front.
    QCOMPARE(ini.text(), bom + "[default]\r\nalert1=0\r\nalert2=0\n");
    // Only at the very start is it a mark.
    const IniFile inside = IniFile::parse("[x]\n" + bom + "[default]\nalert1=1\n");
    // With the mark before it, the bracket is no longer the first character, so the line is no
    // header and the key below it is not in [default].
    QVERIFY(!inside.value("default", "alert1"));
}

// Every settings example of the README, copied as printed, reads as meant:
// a comment after a value would become part of the value.
void TestIniFile::readmeSettingsCopyAsPrinted() {
    QFile readme(TW_SOURCE_DIR "/README.md");
    QVERIFY(readme.open(QIODevice::ReadOnly));
    // The indented blocks whose first line is a section or a comment.
    std::vector<std::string> blocks;
    // Gathers the current run of indented lines. The first line of text without the indent ends
    // the run, and only then is it decided whether the run is a settings example.
    std::string block;
    for (const QByteArray& line : readme.readAll().split('\n')) {
        if (line.startsWith("    ") || (line.isEmpty() && !block.empty())) {
            block += line.mid(4).toStdString() + '\n'; // a blank line goes on
            continue;
        }
        // Other indented blocks, such as commands, start with neither "[" nor ";" and are dropped.
        if (!block.empty() && (block.front() == '[' || block.front() == ';'))
            blocks.push_back(block);
        block.clear();
    }
    QVERIFY(!blocks.empty());
    int values = 0;
    for (const std::string& text : blocks) {
        const tw::IniFile ini = tw::IniFile::parse(text);
        for (const QByteArray& line : QByteArray::fromStdString(text).split('\n')) {
            if (!line.startsWith('['))
                continue;
            // A comment after the closing bracket would make this fail as well.
            QVERIFY2(line.trimmed().endsWith(']'), line.constData());
            // For "[listener]" the closing bracket is at index 9, so the eight characters from
            // index 1 are taken.
            const std::string section = line.mid(1, line.indexOf(']') - 1).toStdString();
            for (const tw::IniFile::Entry& entry : ini.entries(section)) {
                ++values;
                // A comment left after a value would show up as ";" or "#" inside it, so no
                // example may use either character in a value.
                QVERIFY2(entry.value.find_first_of(";#") == std::string::npos,
                         (section + " " + entry.key + "=" + entry.value).c_str());
            }
        }
    }
    // Guards against passing for nothing: if the README changed so that few settings were found,
    // the loop above would have little to check.
    QVERIFY(values > 20);
    // The values that cost most when they were read with their comment.
    const auto full = std::find_if(blocks.begin(), blocks.end(), [](const std::string& text) {
        return text.find("[listener]") != std::string::npos;
    });
    QVERIFY(full != blocks.end());
    const tw::IniFile settings = tw::IniFile::parse(*full);
    QCOMPARE(settings.value("stream", "host"), std::optional<std::string>("ws.bitmex.com"));
    // The key must be present with an empty value. A missing key would give an empty optional,
    // which is not equal to this one.
    QCOMPARE(settings.value("listener", "secret"), std::optional<std::string>(""));
}

QTEST_APPLESS_MAIN(TestIniFile)
#include "tst_ini_file.moc"
