// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiagnosticText.h"
#include "HostCheck.h"
#include "Upgrade.h"

#include <QTest>

using tw::ws::UpgradeAnswer;

// Makes Status known to Qt's meta type system, through which QTest stores a table cell of this
// type and hands it back in QFETCH.
Q_DECLARE_METATYPE(UpgradeAnswer::Status)

namespace {

// The result points into the array and owns nothing, so the array has to outlive every use of it.
// The length is passed along, so a zero byte would not cut the text short.
std::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Empty parts are dropped so that "" gives an empty list and not a list holding one empty name;
// the hostCheck rows without alternative names depend on that. "other.test,localhost" gives two
// names. Blanks beside a comma would stay part of the name.
std::vector<std::string> split(const QString& list) {
    std::vector<std::string> out;
    for (const QString& item : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.push_back(item.toStdString());
    return out;
}

} // namespace

// Checks the text and header handling around a WebSocket connection on plain byte strings, with no
// socket or clock. For a slot x(), QTest first runs x_data() to fill a table, then calls x() once
// per row, where QFETCH reads the cells by column name. Names and types must agree between the
// two, as a mismatch shows only at run time. The class has no fields and each test builds its own
// objects, so a slot can run alone or in any order.
class TestUpgrade : public QObject {
    Q_OBJECT

private slots:
    void requestLines_data();
    void requestLines();
    void answer_data();
    void answer();
    // QTest finds a table by the name of its slot, so this forwards to answer_data(): a row added
    // there is tested whole and at every cut.
    void answerAcrossEverySplit_data() { answer_data(); }
    void answerAcrossEverySplit();
    void answerTooLong();
    void retryAfter_data();
    void retryAfter();
    void hostCheck_data();
    void hostCheck();
    void diagnosticText_data();
    void diagnosticText();
};

void TestUpgrade::requestLines_data() {
    QTest::addColumn<int>("port");
    QTest::addColumn<QByteArray>("hostLine");
    // 443 is the default port of wss, so the Host line leaves it out; the row below shows that
    // another port is appended. The cells are wrapped in QByteArray because QTest stores a bare
    // literal as a QString, which would not fit the column.
    QTest::newRow("443") << 443 << QByteArray("Host: ws.bitmex.com\r\n");
    QTest::newRow("other port") << 8443 << QByteArray("Host: ws.bitmex.com:8443\r\n");
}

void TestUpgrade::requestLines() {
    QFETCH(int, port);
    QFETCH(QByteArray, hostLine);
    // The port goes in only as the third argument. The address stays the same in both rows, so the
    // Host line is the one line that may differ between them.
    const auto lines =
        tw::ws::upgradeRequestLines("wss://ws.bitmex.com/realtime?subscribe=trade:XBTUSD",
                                    "ws.bitmex.com", static_cast<std::uint16_t>(port));
    QList<QByteArray> got;
    for (const std::string& line : lines)
        got << QByteArray::fromStdString(line);
    // The order counts as well as the text, since whole lists are compared. Each line carries its
    // own CR LF, and the last element is the blank line that ends the request header.
    const QList<QByteArray> expected{
        "GET wss://ws.bitmex.com/realtime?subscribe=trade:XBTUSD HTTP/1.1\r\n",
        hostLine,
        "Upgrade: WebSocket\r\n",
        "Connection: Upgrade\r\n",
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n",
        "Origin: http://example.com\r\n",
        "Sec-WebSocket-Protocol: chat, superchat\r\n",
        "Sec-WebSocket-Version: 13\r\n",
        "\r\n",
    };
    QCOMPARE(got, expected);
}

void TestUpgrade::answer_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<UpgradeAnswer::Status>("status");
    QTest::addColumn<QByteArray>("stream");
    // Ends with the blank line, so the next row can append stream bytes directly behind it.
    const QByteArray accept = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                              "Connection: Upgrade\r\n"
                              "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n";
    QTest::newRow("101, nothing after") << accept << UpgradeAnswer::Status::Switch << QByteArray();
    // Bytes of the stream can arrive in the same read as the header and must not be lost. Here
    // they are a text frame: 0x81, the length 3, then "{a}". The escape \x03 ends at the brace
    // only because a brace is no hex digit; a payload starting with a to f or a digit would be
    // swallowed by it.
    QTest::newRow("101 with stream bytes after")
        << accept + "\x81\x03{a}" << UpgradeAnswer::Status::Switch << QByteArray("\x81\x03{a}");
    // Neither a reason phrase nor a header line is required. The status line has 12 bytes and the
    // two line breaks 4, so the stream starts at offset 16, at the X.
    QTest::newRow("101 without reason")
        << QByteArray("HTTP/1.1 101\r\n\r\nX") << UpgradeAnswer::Status::Switch << QByteArray("X");
    // A status other than 101 also gives Switch when the header holds this line. The later row
    // with includeSubDomains behind the blank line gives NoSwitch, so text from the body must not
    // count.
    QTest::newRow("HSTS on another status")
        << QByteArray("HTTP/1.1 200 OK\r\nStrict-Transport-Security: max-age=31536000; "
                      "includeSubDomains\r\n\r\n")
        << UpgradeAnswer::Status::Switch << QByteArray();
    QTest::newRow("refused") << QByteArray("HTTP/1.1 400 Bad Request\r\nX: 1\r\n\r\nbody")
                             << UpgradeAnswer::Status::NoSwitch << QByteArray("body");
    // The line begins with the same characters as a 101 answer, so comparing just the prefix
    // "HTTP/1.1 101" would take it for a switch.
    QTest::newRow("1010 is not 101")
        << QByteArray("HTTP/1.1 1010 X\r\n\r\n") << UpgradeAnswer::Status::NoSwitch << QByteArray();
    QTest::newRow("HSTS after the blank line")
        << QByteArray("HTTP/1.1 200 OK\r\n\r\nincludeSubDomains") << UpgradeAnswer::Status::NoSwitch
        << QByteArray("includeSubDomains");
    // Even with the 101 already read, nothing is decided before the blank line. The empty stream
    // cell matters only to answerAcrossEverySplit(), where the rest then stays empty.
    QTest::newRow("no blank line yet") << QByteArray("HTTP/1.1 101 Switching\r\nUpgrade: x\r\n")
                                       << UpgradeAnswer::Status::Incomplete << QByteArray();
}

void TestUpgrade::answer() {
    QFETCH(QByteArray, bytes);
    QFETCH(UpgradeAnswer::Status, status);
    QFETCH(QByteArray, stream);
    UpgradeAnswer answer;
    QCOMPARE(answer.feed(view(bytes)), status);
    // The offset is compared only once the header has ended, since an incomplete answer has no
    // stream part yet.
    if (status != UpgradeAnswer::Status::Incomplete)
        QCOMPARE(bytes.mid(qsizetype(answer.streamOffset())), stream);
}

void TestUpgrade::answerAcrossEverySplit() {
    QFETCH(QByteArray, bytes);
    QFETCH(UpgradeAnswer::Status, status);
    QFETCH(QByteArray, stream);
    // Both ends are included: a cut at 0 feeds an empty first piece, which has to leave the answer
    // incomplete, and a cut at the full size feeds an empty second piece to the incomplete row.
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        UpgradeAnswer answer;
        const QByteArray first = bytes.left(cut);
        const QByteArray second = bytes.mid(cut);
        QByteArray rest;
        auto s = answer.feed(view(first));
        if (s != UpgradeAnswer::Status::Incomplete) {
            // The offset counts from the start of the piece fed last, not from the start of the
            // answer. When the first piece ended the header, its tail and the whole second piece
            // belong to the stream.
            rest = first.mid(qsizetype(answer.streamOffset())) + second;
        } else {
            // Take the row without a reason, cut at 14: the first piece ends after one line break,
            // the second is a line break and X. The blank line is found across the seam, and the
            // offset is 2 within the second piece.
            s = answer.feed(view(second));
            if (s != UpgradeAnswer::Status::Incomplete)
                rest = second.mid(qsizetype(answer.streamOffset()));
        }
        QCOMPARE(s, status);
        QCOMPARE(rest, stream);
    }
}

void TestUpgrade::answerTooLong() {
    UpgradeAnswer answer;
    // The filler alone is MaxSize bytes and the start of the header adds 20 more, so the limit is
    // passed with no blank line in sight.
    const QByteArray header = "HTTP/1.1 101 OK\r\nX: " + QByteArray(UpgradeAnswer::MaxSize, 'a');
    QCOMPARE(answer.feed(view(header)), UpgradeAnswer::Status::TooLong);
    // TooLong sticks: a blank line arriving later does not turn it into an answer. Only after
    // reset() does the same object read a new header.
    QCOMPARE(answer.feed("\r\n\r\n"), UpgradeAnswer::Status::TooLong);
    answer.reset();
    QCOMPARE(answer.feed("HTTP/1.1 101 OK\r\n\r\n"), UpgradeAnswer::Status::Switch);
}

void TestUpgrade::retryAfter_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<qint64>("seconds"); // -1: none

    // 1994-11-06 08:49:37 UTC, the example date of the HTTP standard.
    const QByteArray date = "Sun, 06 Nov 1994 08:49:37 GMT";
    // The stated return type turns the chain of + into a real QByteArray, also in builds where
    // Qt's + yields a builder expression instead.
    const auto refused = [](const QByteArray& status, const QByteArray& value) -> QByteArray {
        return "HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nRetry-After: " + value + "\r\n\r\n";
    };
    QTest::newRow("429 with seconds") << refused("429 Too Many Requests", "120") << qint64(120);
    QTest::newRow("503 with seconds") << refused("503 Service Unavailable", "30") << qint64(30);
    // Blanks and tabs on both sides of the value are trimmed, and the version need not be 1.1.
    QTest::newRow("HTTP/1.0 and blanks around the value")
        << QByteArray("HTTP/1.0 429 Slow down\r\nRetry-After:  \t75 \r\n\r\n") << qint64(75);
    QTest::newRow("header name in another case")
        << QByteArray("HTTP/1.1 429 x\r\nretry-AFTER: 5\r\n\r\n") << qint64(5);
    // retryAfter() sets its clock 300 seconds before this date, so the wait is 300. The date in
    // the next row lies 277 seconds behind that clock and gives 0, not a negative wait.
    QTest::newRow("429 with a date ahead") << refused("429 x", date) << qint64(300);
    QTest::newRow("429 with a date past")
        << refused("429 x", "Sun, 06 Nov 1994 08:40:00 GMT") << qint64(0);
    // The number does not fit in 64 bits. It must neither wrap around nor be refused, but end at
    // the upper limit of 86400 seconds, one day.
    QTest::newRow("huge number") << refused("429 x", "99999999999999999999") << qint64(86400);
    // Only 429 and 503 give a wait in this table; with other statuses the header is ignored,
    // however valid its value.
    QTest::newRow("500 is not a pause")
        << refused("500 Internal Server Error", "120") << qint64(-1);
    QTest::newRow("403 is not a pause") << refused("403 Forbidden", "120") << qint64(-1);
    QTest::newRow("429 without Retry-After")
        << QByteArray("HTTP/1.1 429 x\r\nContent-Length: 0\r\n\r\n") << qint64(-1);
    QTest::newRow("negative seconds") << refused("429 x", "-5") << qint64(-1);
    // This form and the one in the next row name a time 600 seconds ahead of the test's clock, so
    // a parser that accepted them would return 600 and not none.
    QTest::newRow("a date in another form")
        << refused("429 x", "Sunday, 06-Nov-94 08:54:37 GMT") << qint64(-1);
    QTest::newRow("a date without GMT")
        << refused("429 x", "Sun, 06 Nov 1994 08:54:37 UTC") << qint64(-1);
    // November has 30 days. A lenient date calculation would roll over to 1 December and return a
    // long wait.
    QTest::newRow("no such day") << refused("429 x", "Sun, 31 Nov 1994 08:54:37 GMT") << qint64(-1);
    // The name merely ends in Retry-After, so a search for that text anywhere in the header would
    // wrongly find the 5.
    QTest::newRow("the header only in the body's place")
        << QByteArray("HTTP/1.1 429 x\r\nX-Retry-After: 5\r\n\r\n") << qint64(-1);
    QTest::newRow("switching answer")
        << QByteArray("HTTP/1.1 101 x\r\nRetry-After: 5\r\n\r\n") << qint64(-1);
    // The Retry-After line itself is whole, but the blank line is missing, so the answer gives no
    // wait yet.
    QTest::newRow("answer not complete")
        << QByteArray("HTTP/1.1 429 x\r\nRetry-After: 5\r\n") << qint64(-1);
}

void TestUpgrade::retryAfter() {
    QFETCH(QByteArray, answer);
    QFETCH(qint64, seconds);
    // Five minutes before the date in the table.
    constexpr std::int64_t Now = 784111777 - 300;
    UpgradeAnswer upgrade;
    // The status returned here is not needed: retryAfter() itself has to give none for an
    // incomplete or switching answer.
    upgrade.feed(view(answer));
    const std::optional<std::int64_t> wait = upgrade.retryAfter(Now);
    // -1 can stand for none because no real wait is negative: a past date gives 0 and "-5" is
    // refused.
    QCOMPARE(wait.value_or(-1), seconds);
}

void TestUpgrade::hostCheck_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("dns");
    QTest::addColumn<QString>("ips");
    QTest::addColumn<QString>("cn");
    QTest::addColumn<bool>("matches");
    QTest::newRow("dns name") << "ws.bitmex.com"
                              << "ws.bitmex.com"
                              << ""
                              << "" << true;
    QTest::newRow("dns name, other case") << "WS.BitMEX.com"
                                          << "ws.bitmex.com"
                                          << ""
                                          << "" << true;
    QTest::newRow("trailing dot") << "ws.bitmex.com."
                                  << "ws.bitmex.com"
                                  << ""
                                  << "" << true;
    QTest::newRow("second name") << "localhost"
                                 << "other.test,localhost"
                                 << ""
                                 << "" << true;
    QTest::newRow("wrong name") << "localhost"
                                << "other.test"
                                << ""
                                << "" << false;
    // As soon as there is an alternative name the common name no longer counts, even if it would
    // match. The next row shows that an address among the alternative names is enough for that.
    QTest::newRow("cn ignored beside alt names") << "localhost"
                                                 << "other.test"
                                                 << ""
                                                 << "localhost" << false;
    QTest::newRow("cn ignored beside ip alt names") << "localhost"
                                                    << ""
                                                    << "127.0.0.1"
                                                    << "localhost" << false;
    QTest::newRow("cn when no alt names") << "localhost"
                                          << ""
                                          << ""
                                          << "localhost" << true;
    QTest::newRow("cn mismatch") << "localhost"
                                 << ""
                                 << ""
                                 << "other.test" << false;
    QTest::newRow("wildcard") << "ws.bitmex.com"
                              << "*.bitmex.com"
                              << ""
                              << "" << true;
    // The star stands for exactly one label: here it would have to cover "a.ws". In the next row
    // there is no label left for it at all.
    QTest::newRow("wildcard, one label only") << "a.ws.bitmex.com"
                                              << "*.bitmex.com"
                                              << ""
                                              << "" << false;
    QTest::newRow("wildcard, bare domain") << "bitmex.com"
                                           << "*.bitmex.com"
                                           << ""
                                           << "" << false;
    // One label does stand in the star's place here, yet a star directly above a top-level domain
    // is refused.
    QTest::newRow("wildcard over a public suffix") << "bitmex.com"
                                                   << "*.com"
                                                   << ""
                                                   << "" << false;
    // The star has to be the whole first label; "w*" is not treated as a pattern.
    QTest::newRow("partial wildcard") << "ws.bitmex.com"
                                      << "w*.bitmex.com"
                                      << ""
                                      << "" << false;
    QTest::newRow("ip alt name") << "127.0.0.1"
                                 << ""
                                 << "127.0.0.1"
                                 << "" << true;
    // A host given as an address is compared with the address entries only, so the same text among
    // the DNS names does not help.
    QTest::newRow("ip against dns alt name") << "127.0.0.1"
                                             << "127.0.0.1"
                                             << ""
                                             << "" << false;
    QTest::newRow("ip mismatch") << "127.0.0.1"
                                 << ""
                                 << "127.0.0.2"
                                 << "" << false;
    // Addresses are compared by value, not as text: both spellings mean the same 16 bytes.
    QTest::newRow("ipv6 spelling") << "::1"
                                   << ""
                                   << "0:0:0:0:0:0:0:1"
                                   << "" << true;
    QTest::newRow("ip in cn, no alt names") << "127.0.0.1"
                                            << ""
                                            << ""
                                            << "127.0.0.1" << true;
    QTest::newRow("no names") << "localhost"
                              << ""
                              << ""
                              << "" << false;
    // An empty host matches nothing, even though the certificate does carry a name.
    QTest::newRow("empty host") << ""
                                << "localhost"
                                << ""
                                << "" << false;
}

void TestUpgrade::hostCheck() {
    QFETCH(QString, host);
    QFETCH(QString, dns);
    QFETCH(QString, ips);
    QFETCH(QString, cn);
    QFETCH(bool, matches);
    // The three lists are set by position: DNS names, addresses, common names. They have the same
    // type, so swapping two would still compile.
    const tw::CertificateNames names{split(dns), split(ips), split(cn)};
    QCOMPARE(tw::certificateMatchesHost(host.toStdString(), names), matches);
}

void TestUpgrade::diagnosticText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("one line") << QByteArray("{x") << QByteArray("{x\r\n");
    QTest::newRow("empty") << QByteArray() << QByteArray("\r\n");
    QTest::newRow("LF") << QByteArray("a\nb") << QByteArray("a\r\nb\r\n");
    QTest::newRow("CR") << QByteArray("a\rb") << QByteArray("a\r\nb\r\n");
    // The break at the end is added even when the text already ends with one, so this input gains
    // an empty line. The pair CR LF counts as one break and is not doubled.
    QTest::newRow("CR LF kept") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n\r\n");
    // In this order the two characters are two breaks, unlike CR LF.
    QTest::newRow("LF CR") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb\r\n");
    // The last byte is not valid UTF-8 on its own. It has to come through unchanged, so the text
    // must not be decoded on the way.
    QTest::newRow("bytes as they are")
        << QByteArray("\xC3\xA9\x81") << QByteArray("\xC3\xA9\x81\r\n");
}

void TestUpgrade::diagnosticText() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(tw::withCrLfLineBreaks(view(text))), expected);
}

// Creates no application object; these tests need no event loop. The moc file is included below
// because the Q_OBJECT class stands in a .cpp file.
QTEST_APPLESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
