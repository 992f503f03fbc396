// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplayLine.h"
#include "ReplayPacer.h"

#include <QTest>

using tw::replay::formatReplayLine;
using tw::replay::parseReplayLine;
using tw::replay::ReplayPacer;

// Checks the text form of a recording and the timing of its replay. parseReplayLine splits a line
// into an optional time, an optional venue and the message, and formatReplayLine writes such a
// line; some tests feed one into the other to prove that they agree. ReplayPacer turns the times
// of successive lines into due times on the replay clock. It carries state from line to line, so a
// pacer serves one run and must see the lines in order.
class TestReplayLine : public QObject {
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void venues_data();
    void venues();
    void formatsTheVenue();
    void formatsOneLine_data();
    void formatsOneLine();
    void pacing_data();
    void pacing();
};

// The text before the first tab is a time just when it is made of digits and not too long.
// Otherwise nothing is cut off: the whole line is the message and has no time. Refused lines are
// those without a message and those with a line break inside.
void TestReplayLine::parses_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("read");
    QTest::addColumn<qint64>("timeMs"); // -1: no time
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("recorded") << QByteArray("1765800000123\t{\"table\":\"trade\"}\n") << true
                              << qint64(1765800000123) << QByteArray("{\"table\":\"trade\"}");
    QTest::newRow("CR LF end") << QByteArray("5\t{}\r\n") << true << qint64(5) << QByteArray("{}");
    QTest::newRow("no line end") << QByteArray("0\tx") << true << qint64(0) << QByteArray("x");
    QTest::newRow("plain capture") << QByteArray("{\"info\":\"Welcome\"}\n") << true << qint64(-1)
                                   << QByteArray("{\"info\":\"Welcome\"}");
    // The tab after the time is the separator; a later one inside the JSON stays in the message.
    QTest::newRow("tab inside message")
        << QByteArray("7\t{\"a\":\t1}") << true << qint64(7) << QByteArray("{\"a\":\t1}");
    QTest::newRow("digits then tab in bare message")
        << QByteArray("{\"n\":12}\t3") << true << qint64(-1) << QByteArray("{\"n\":12}\t3");
    // A sign disqualifies the number, so a negative time can't occur and -1 is free to mean "no
    // time" in this table.
    QTest::newRow("sign is not a time")
        << QByteArray("-5\t{}") << true << qint64(-1) << QByteArray("-5\t{}");
    // Sixteen digits are too many for a time, which also keeps the number far from overflowing 64
    // bits.
    QTest::newRow("too many digits") << QByteArray("1234567890123456\t{}") << true << qint64(-1)
                                     << QByteArray("1234567890123456\t{}");
    QTest::newRow("leading tab") << QByteArray("\t{}") << true << qint64(-1) << QByteArray("\t{}");
    QTest::newRow("empty") << QByteArray("") << false << qint64(-1) << QByteArray();
    QTest::newRow("blank") << QByteArray(" \t \r\n") << false << qint64(-1) << QByteArray();
    // Once the line end is removed nothing follows the tab, and a time alone is not worth playing.
    QTest::newRow("time, no message")
        << QByteArray("123\t\n") << false << qint64(-1) << QByteArray();
    // One line carries one message, so a line feed before the end is refused and not cut.
    QTest::newRow("inner line break")
        << QByteArray("1\ta\nb") << false << qint64(-1) << QByteArray();
    // Just the CR that belongs to the closing CR LF is stripped.
    QTest::newRow("inner CR belongs to the message")
        << QByteArray("1\ta\rb\r\n") << true << qint64(1) << QByteArray("a\rb");
    QTest::newRow("not JSON is still a message")
        << QByteArray("12\tgarbage ]}") << true << qint64(12) << QByteArray("garbage ]}");
}

void TestReplayLine::parses() {
    QFETCH(QByteArray, line);
    QFETCH(bool, read);
    QFETCH(qint64, timeMs);
    QFETCH(QByteArray, message);
    const auto parsed = parseReplayLine({line.constData(), std::size_t(line.size())});
    QCOMPARE(parsed.has_value(), read);
    if (!read)
        return;
    // A missing time compares as -1, matching the table.
    QCOMPARE(parsed->timeMs.value_or(-1), timeMs);
    QCOMPARE(QByteArray(parsed->message.data(), qsizetype(parsed->message.size())), message);
}

void TestReplayLine::formatsOneLine_data() {
    QTest::addColumn<qint64>("timeMs");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("message") << qint64(1765800000123) << QByteArray("{\"a\":1}")
                             << QByteArray("1765800000123\t{\"a\":1}\n");
    // CR and LF each become one blank, so "\r\n" leaves two. Without this the written record would
    // break into two lines and could not be read back.
    QTest::newRow("raw line breaks become blanks")
        << qint64(1) << QByteArray("{\r\n\"a\":1}") << QByteArray("1\t{  \"a\":1}\n");
    // The real time goes in front, so the first tab ends the 2 and the message's own "3" can't be
    // taken for the time.
    QTest::newRow("message that looks timed")
        << qint64(2) << QByteArray("3\tx") << QByteArray("2\t3\tx\n");
}

void TestReplayLine::formatsOneLine() {
    QFETCH(qint64, timeMs);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, line);
    const std::string written =
        formatReplayLine(timeMs, {message.constData(), std::size_t(message.size())});
    QCOMPARE(QByteArray::fromStdString(written), line);
    // Reading the line back shows that the time survives whatever the message looks like.
    const auto back = parseReplayLine(written);
    QVERIFY(back);
    QCOMPARE(back->timeMs.value_or(-1), timeMs);
}

void TestReplayLine::pacing_data() {
    // Lines: a time in ms, or "-" for a bare line. Due: replay clock in ms.
    QTest::addColumn<double>("speed");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<double>>("due");
    const QStringList timed{"1000", "1500", "1500", "4000"};
    // The first line is due at 0. After that the gap to the previous line is added: 500, 0 and
    // 2500 give 500, 500 and 3000. Speed divides the gaps, so at 2.0 the last is 1250 and the sum
    // 1500.
    QTest::newRow("recorded pace") << 1.0 << timed << QList<double>{0, 500, 500, 3000};
    QTest::newRow("twice as fast") << 2.0 << timed << QList<double>{0, 250, 250, 1500};
    QTest::newRow("half speed") << 0.5 << timed << QList<double>{0, 1000, 1000, 6000};
    QTest::newRow("speed 0") << 0.0 << timed << QList<double>{0, 0, 0, 0};
    // A line without a time has no gap to measure, so it follows the previous one by a fixed 100
    // ms.
    QTest::newRow("bare lines: 10 per second")
        << 1.0 << QStringList{"-", "-", "-"} << QList<double>{0, 100, 200};
    QTest::newRow("bare lines ignore speed")
        << 4.0 << QStringList{"-", "-", "-"} << QList<double>{0, 100, 200};
    // Speed 0 removes the wait for bare lines too, although other speeds leave it alone.
    QTest::newRow("bare lines at speed 0") << 0.0 << QStringList{"-", "-"} << QList<double>{0, 0};
    // A step back counts as no gap, but the earlier time becomes the new reference: 4100 is then
    // due 100 ms after 4000. Measured from 5000 it would not wait at all.
    QTest::newRow("clock stepped back")
        << 1.0 << QStringList{"5000", "4000", "4100"} << QList<double>{0, 0, 100};
    QTest::newRow("negative speed is the recorded pace")
        << -3.0 << QStringList{"0", "700"} << QList<double>{0, 700};
    // No wait longer than ten seconds: a timer's interval would overflow.
    QTest::newRow("sessions 30 days apart")
        << 1.0 << QStringList{"1000", "2592001000", "2592001500"}
        << QList<double>{0, 10'000, 10'500};
    // The far line waits the capped 10,000 ms. The return to 1000 is a step back and adds nothing.
    QTest::newRow("a line far in the future")
        << 1.0 << QStringList{"1000", "999999999999999", "1000"}
        << QList<double>{0, 10'000, 10'000};
    // One millisecond divided by 1e-308 is a gigantic wait, and the cap brings it down to 10,000
    // for each line.
    QTest::newRow("speed 1e-308") << 1e-308 << QStringList{"0", "1", "2"}
                                  << QList<double>{0, 10'000, 20'000};
    // The cap applies after the speed: 500 / 0.1 is 5,000 and passes, 2000 / 0.1 is 20,000 and is
    // cut to 10,000, which makes 15,000 in total.
    QTest::newRow("slow speed, long gap")
        << 0.1 << QStringList{"0", "500", "2500"} << QList<double>{0, 5'000, 15'000};
}

void TestReplayLine::pacing() {
    QFETCH(double, speed);
    QFETCH(QStringList, lines);
    QFETCH(QList<double>, due);
    // One pacer takes the whole list, since each due time builds on the one before.
    ReplayPacer pacer(speed);
    QList<double> got;
    for (const QString& l : lines)
        got << pacer.dueAt(l == "-" ? std::nullopt : std::optional<std::int64_t>(l.toLongLong()));
    QCOMPARE(got, due);
}

// A venue is the short lower-case word between two tabs after a time. What doesn't fit that form
// stays part of the message, and the venue is then empty.
void TestReplayLine::venues_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QByteArray>("venue");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("venue named") << QByteArray("123\tbinance\t{\"e\":1}\n") << true
                                 << QByteArray("binance") << QByteArray("{\"e\":1}");
    QTest::newRow("BitMEX names none") << QByteArray("123\t{\"table\":\"trade\"}") << true
                                       << QByteArray() << QByteArray("{\"table\":\"trade\"}");
    QTest::newRow("text message of a venue")
        << QByteArray("9\tokx\tpong") << true << QByteArray("okx") << QByteArray("pong");
    QTest::newRow("capitals are no venue")
        << QByteArray("1\tBinance\tx") << true << QByteArray() << QByteArray("Binance\tx");
    // Without a time in front no venue is looked for, so a bare line comes through unchanged.
    QTest::newRow("plain capture names none")
        << QByteArray("binance\t{}") << true << QByteArray() << QByteArray("binance\t{}");
    // Blanks after the venue are no message, so the line is refused like a time on its own.
    QTest::newRow("venue without message")
        << QByteArray("1\tokx\t \n") << false << QByteArray() << QByteArray();
    // The word has 17 letters, too many for a venue.
    QTest::newRow("too long for a venue") << QByteArray("1\tabcdefghijklmnopq\tx") << true
                                          << QByteArray() << QByteArray("abcdefghijklmnopq\tx");
}

void TestReplayLine::venues() {
    QFETCH(QByteArray, line);
    QFETCH(bool, read);
    QFETCH(QByteArray, venue);
    QFETCH(QByteArray, message);
    const auto parsed = parseReplayLine({line.constData(), std::size_t(line.size())});
    QCOMPARE(parsed.has_value(), read);
    // A refused line has no fields to compare.
    if (!parsed)
        return;
    QCOMPARE(QByteArray(parsed->venue.data(), qsizetype(parsed->venue.size())), venue);
    QCOMPARE(QByteArray(parsed->message.data(), qsizetype(parsed->message.size())), message);
}

void TestReplayLine::formatsTheVenue() {
    QCOMPARE(formatReplayLine(5, "okx", "pong"), std::string("5\tokx\tpong\n"));
    // BitMEX's lines stay as they always were.
    QCOMPARE(formatReplayLine(5, "bitmex", "{}"), std::string("5\t{}\n"));
    // An empty venue gives the same line as "bitmex", so a reader that finds no venue can't tell
    // the two apart.
    QCOMPARE(formatReplayLine(5, "", "{}"), std::string("5\t{}\n"));
    // Unless the message would read as another venue's.
    const std::string odd = formatReplayLine(5, "", "pong\tx");
    // Left bare, the line would be "5\tpong\tx" and would read as the message "x" from a venue
    // "pong". Naming the venue keeps the message whole.
    QCOMPARE(odd, std::string("5\tbitmex\tpong\tx\n"));
    const auto back = parseReplayLine(odd);
    QVERIFY(back);
    QCOMPARE(back->venue, std::string_view("bitmex"));
    QCOMPARE(back->message, std::string_view("pong\tx"));
}

QTEST_GUILESS_MAIN(TestReplayLine)
#include "tst_replay_line.moc"
