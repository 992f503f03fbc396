// SPDX-License-Identifier: GPL-3.0-or-later
#include "AllowList.h"
#include "AppConfig.h"
#include "JsonBody.h"
#include "LineReader.h"
#include "SignalRequest.h"
#include "SignalSecret.h"
#include "UsageReply.h"

#include <QTest>

using namespace tw::listener;

namespace {

// Checks the parsers and reply builders of a listener that takes trading signals as typed lines or
// HTTP POST requests. Most tests come in pairs: a slot ending in _data fills a table, then Qt Test
// runs the slot of the same name without that ending once per row, which fetches its columns by
// name. Line editing goes through pushAll, which returns finished lines and the unfinished rest as
// a Pushed. Whole requests go through a SignalRequestReader, which is fed bytes, asked whether it
// is complete and then read with take. UsageExample serves both as the typed signal in the request
// tables and as a line expected on the usage page.
struct Pushed {
    QByteArrayList lines;
    QByteArray rest;
};

// Feeds a reader one byte at a time, as push expects, and collects each line it reports. The line
// end is fixed to CR LF, so a test only chooses whether tab and backspace are edited or kept raw.
Pushed pushAll(QByteArrayView bytes, bool lineEdit = true) {
    LineReader reader(QByteArrayLiteral("\r\n"), lineEdit);
    Pushed out;
    for (const char c : bytes) {
        if (auto line = reader.push(c))
            out.lines << *line;
    }
    // Taken after the last byte, so it holds only what no line end has closed. For "a\r\nb\r\nc"
    // that is "c".
    out.rest = reader.takeRest();
    return out;
}

// A signal typed on one line, without a line end, so each test adds its own or leaves it off on
// purpose. It holds POST but no HTTP version, which is what keeps it from being read as a request
// line. The usage page must show exactly these bytes, double spaces included.
const QByteArray UsageExample =
    R"(POST Standard message readable in tradingview. {  "signal": "long",  "message": "TEST SIGNAL!" })";

} // namespace

// Qt Test finds the tests through the private slots and runs them in the order declared here, not
// in the order of the definitions below. A table is linked to its test by name alone, so renaming
// a slot means renaming its _data partner too.
class TestListenerParsers : public QObject {
    Q_OBJECT
private slots:
    void lineReader_data();
    void lineReader();
    void lineReaderWithoutEditing();
    void extractJsonBody_data();
    void extractJsonBody();
    void cutJsonObject_data();
    void cutJsonObject();
    void httpRequestLine_data();
    void httpRequestLine();
    void requestReader_data();
    void requestReader();
    void requestLineSignals_data();
    void requestLineSignals();
    void continueDue_data();
    void continueDue();
    void readerForm_data();
    void readerForm();
    void requestReaderAtClose_data();
    void requestReaderAtClose();
    void overLongFirstLineIsNoRequest_data();
    void overLongFirstLineIsNoRequest();
    void allowList_data();
    void allowList();
    void allowListRejectsEntries();
    void usagePage();
    void usageHeader();
    void forbiddenReply();
    void statusReply_data();
    void statusReply();
    void secretMatches_data();
    void secretMatches();
    void secretFitsInSignal_data();
    void secretFitsInSignal();

    void httpDate_data();
    void httpDate();
};

// Each expected line keeps its CR LF, and rest is what remains in the buffer once the input is
// used up. The rows cover line ends, backspace, tab stops and the length limit, in that order.
void TestListenerParsers::lineReader_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArray>("rest");

    QTest::newRow("one line") << QByteArray("abc\r\n") << QByteArrayList{"abc\r\n"} << QByteArray();
    QTest::newRow("two lines and a rest")
        << QByteArray("a\r\nb\r\nc") << QByteArrayList{"a\r\n", "b\r\n"} << QByteArray("c");
    QTest::newRow("LF alone ends nothing")
        << QByteArray("a\nb\r\n") << QByteArrayList{"a\nb\r\n"} << QByteArray();
    // No line is reported, so the whole input must come back as the rest, with nothing lost.
    QTest::newRow("CR alone ends nothing")
        << QByteArray("a\rb") << QByteArrayList{} << QByteArray("a\rb");
    QTest::newRow("backspace removes the character before it")
        << QByteArray("POSX\bT\r\n") << QByteArrayList{"POST\r\n"} << QByteArray();
    QTest::newRow("backspaces in a row")
        << QByteArray("abcd\b\b\bx\r\n") << QByteArrayList{"ax\r\n"} << QByteArray();
    QTest::newRow("backspace at the start does nothing")
        << QByteArray("\b\bab\r\n") << QByteArrayList{"ab\r\n"} << QByteArray();
    // A finished line has already left the buffer, so a backspace at the start of the next one has
    // nothing to remove and cannot reach back into it.
    QTest::newRow("backspace after a line end does nothing")
        << QByteArray("a\r\n\bb\r\n") << QByteArrayList{"a\r\n", "b\r\n"} << QByteArray();
    // After "a\r" the backspace leaves "a", so the LF that follows has no CR before it and ends
    // nothing. The line end is looked for in the edited text, not in the raw bytes.
    QTest::newRow("backspace removes a CR")
        << QByteArray("a\r\b\n") << QByteArrayList{} << QByteArray("a\n");
    // The opposite case: the backspace takes away the x, which leaves the CR next to the LF, and
    // the line ends there.
    QTest::newRow("an edit can form the line end")
        << QByteArray("a\rx\b\n") << QByteArrayList{"a\r\n"} << QByteArray();
    // A tab is stored as spaces, not as one character. After "a" it adds 7, the backspace takes
    // one, and 6 remain before the x.
    QTest::newRow("backspace removes a tab's last space")
        << QByteArray("a\t\bx\r\n") << QByteArrayList{"a      x\r\n"} << QByteArray();
    QTest::newRow("tab at the start")
        << QByteArray("\tx\r\n") << QByteArrayList{"        x\r\n"} << QByteArray();
    // Tab stops lie 8 columns apart. Running from 1 to 9 covers both sides of a stop: 7 characters
    // give 1 space, 8 give a full 8, and 9 give 7 again.
    for (int before = 1; before <= 9; ++before) {
        // A tab adds at least one space, since before % 8 is at most 7. At a stop the remainder is
        // 0 and the result is 8, never 0.
        const qsizetype spaces = 8 - before % 8;
        QTest::addRow("tab after %d characters", before)
            << QByteArray(before, 'a') + "\tx\r\n"
            << QByteArrayList{QByteArray(before, 'a') + QByteArray(spaces, ' ') + "x\r\n"}
            << QByteArray();
    }
    // The column is counted from the last line end. With "ab" on the second line the tab adds 6
    // spaces; counted from the start of the input it would come out differently.
    QTest::newRow("tab counts from the start of the line")
        << QByteArray("abc\r\nab\tx\r\n") << QByteArrayList{"abc\r\n", "ab      x\r\n"}
        << QByteArray();

    const qsizetype limit = MaxLineBytes;
    // With limit - 1 characters and the CR the buffer is exactly full, and the LF then completes
    // the line. The line handed out is therefore limit + 1 bytes long, line end included.
    QTest::newRow("longest line kept")
        << QByteArray(limit - 1, 'x') + "\r\n"
        << QByteArrayList{QByteArray(limit - 1, 'x') + "\r\n"} << QByteArray();
    QTest::newRow("limit reached without line end is kept")
        << QByteArray(limit, 'x') << QByteArrayList{} << QByteArray(limit, 'x');
    // The byte that goes over the limit is dropped together with the buffer, so nothing of the
    // long run shows up in front of "tail".
    QTest::newRow("one byte over the limit drops the buffer")
        << QByteArray(limit + 1, 'x') + "tail\r\n"
        << QByteArrayList{"tail\r\n"} << QByteArray();
    // The first limit + 1 bytes are dropped and reading goes on in the same run. Of limit + 5000
    // characters 4999 are left, and they come out as a line of their own.
    QTest::newRow("a long line then the next")
        << QByteArray(limit + 5000, 'x') + "\r\nnext\r\n"
        << QByteArrayList{QByteArray(4999, 'x') + "\r\n", "next\r\n"} << QByteArray();
    // A tab that finds no room drops the buffer and leaves no spaces behind, so the next line
    // starts clean with "ok".
    QTest::newRow("tab past the limit drops the buffer")
        << QByteArray(limit, 'x') + "\tok\r\n"
        << QByteArrayList{"ok\r\n"} << QByteArray();
}

void TestListenerParsers::lineReader() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArray, rest);
    const Pushed out = pushAll(input);
    QCOMPARE(out.lines, lines);
    QCOMPARE(out.rest, rest);
}

// With editing off, tab and backspace are ordinary bytes and must come through unchanged, neither
// widened nor acted on.
void TestListenerParsers::lineReaderWithoutEditing() {
    const Pushed out = pushAll("a\bb\tc\r\n", false);
    QCOMPARE(out.lines, QByteArrayList{"a\bb\tc\r\n"});
}

// The cut needs POST in capitals and both kinds of brace somewhere in the line. It then runs from
// the first opening brace to the end of the line, line end included. An empty result means that
// there was nothing to cut.
void TestListenerParsers::extractJsonBody_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("cut");

    QTest::newRow("usage example")
        << UsageExample + "\r\n"
        << QByteArray(R"({  "signal": "long",  "message": "TEST SIGNAL!" })"
                      "\r\n");
    // The cut does not stop at the closing brace. Whatever follows the object is handed on, so the
    // caller has to expect text after it.
    QTest::newRow("text after the object stays")
        << QByteArray("POST {\"signal\":\"short\"} tail\r\n")
        << QByteArray("{\"signal\":\"short\"} tail\r\n");
    // POST only has to occur somewhere: it may follow the object, as here, or sit inside a longer
    // word, as in the next row.
    QTest::newRow("POST after the object") << QByteArray("{a} POST") << QByteArray("{a} POST");
    QTest::newRow("POST inside a word") << QByteArray("xxPOSTxx {}") << QByteArray("{}");
    // Both braces must be present, but their order is not checked. The closing brace comes first
    // here, and the result still starts at the opening one.
    QTest::newRow("braces in the wrong order")
        << QByteArray("POST } oops { \r\n") << QByteArray("{ \r\n");
    QTest::newRow("no POST") << QByteArray("GET {\"signal\":\"long\"}\r\n") << QByteArray();
    QTest::newRow("POST in lower case")
        << QByteArray("post {\"signal\":\"long\"}\r\n") << QByteArray();
    QTest::newRow("no braces") << QByteArray("POST hello\r\n") << QByteArray();
    QTest::newRow("opening brace only") << QByteArray("POST {\"signal\r\n") << QByteArray();
    QTest::newRow("closing brace only") << QByteArray("POST }\r\n") << QByteArray();
    // A real HTTP request line has POST but no braces, so it must not pass for a typed signal.
    QTest::newRow("HTTP request line") << QByteArray("POST /hook HTTP/1.1\r\n") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestListenerParsers::extractJsonBody() {
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, cut);
    // The qualified name is needed: inside this member function the plain name would find the test
    // slot of the same name, not the function under test. The other tests named after their
    // function do the same.
    QCOMPARE(tw::listener::extractJsonBody(line), cut);
}

// The same cut as in the table above, but without the need for POST, so an object alone or behind
// other text is found. Both braces are still required.
void TestListenerParsers::cutJsonObject_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("cut");
    QTest::newRow("object") << QByteArray("{\"signal\":\"long\"}")
                            << QByteArray("{\"signal\":\"long\"}");
    QTest::newRow("text ahead is cut")
        << QByteArray("alert: {\"a\":1}\n") << QByteArray("{\"a\":1}\n");
    QTest::newRow("plain text") << QByteArray("BTC crossing up") << QByteArray();
    QTest::newRow("one brace") << QByteArray("{ unfinished") << QByteArray();
}

void TestListenerParsers::cutJsonObject() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, cut);
    QCOMPARE(tw::listener::cutJsonObject(text), cut);
}

// A request line is POST, one target and HTTP/1.0 or HTTP/1.1, parted by single spaces and
// compared with regard to case. The CR LF may be missing.
void TestListenerParsers::httpRequestLine_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("isRequest");
    QTest::newRow("HTTP/1.1") << QByteArray("POST /webhook HTTP/1.1\r\n") << true;
    QTest::newRow("HTTP/1.0") << QByteArray("POST / HTTP/1.0\r\n") << true;
    QTest::newRow("without line end") << QByteArray("POST / HTTP/1.1") << true;
    QTest::newRow("GET") << QByteArray("GET / HTTP/1.1\r\n") << false;
    QTest::newRow("lower-case method") << QByteArray("post / HTTP/1.1\r\n") << false;
    QTest::newRow("HTTP/2") << QByteArray("POST / HTTP/2\r\n") << false;
    // Two spaces in a row leave an empty target between them, which is refused and not skipped as
    // extra space.
    QTest::newRow("no target") << QByteArray("POST  HTTP/1.1\r\n") << false;
    QTest::newRow("extra word") << QByteArray("POST / x HTTP/1.1\r\n") << false;
    QTest::newRow("typed signal") << UsageExample + "\r\n" << false;
}

void TestListenerParsers::httpRequestLine() {
    QFETCH(QByteArray, line);
    QFETCH(bool, isRequest);
    QCOMPARE(isHttpPostRequestLine(line), isRequest);
}

// Columns: the bytes sent, whether they make a whole request, its first line, whether it came as
// HTTP with a body, that body, and the status to refuse it with. For rows that are not complete
// the last four are placeholders the test does not look at.
void TestListenerParsers::requestReader_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("hasBody");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status"); // 0: the body was read

    const QByteArray json = R"({"signal": "long", "message": "from a webhook"})";
    const QByteArray length = QByteArray::number(json.size());
    const QByteArray post = "POST /hook HTTP/1.1\r\n";
    const QByteArray chunked = post + "Transfer-Encoding: chunked\r\n\r\n";
    // Builds one chunk with its size in hexadecimal, as chunked coding demands. Ten bytes of data
    // get the size "a", not "10".
    const auto chunk = [](const QByteArray& data) -> QByteArray {
        return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
    };

    QTest::newRow("typed signal, later lines ignored") << UsageExample + "\r\nsecond line\r\n"
                                                       << true << UsageExample + "\r\n"
                                                       << false << QByteArray() << 0;
    QTest::newRow("typed line not yet ended")
        << UsageExample << false << QByteArray() << false << QByteArray() << 0;
    QTest::newRow("GET request: its line only")
        << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n") << true
        << QByteArray("GET / HTTP/1.1\r\n") << false << QByteArray() << 0;
    // With a default reader a POST line holding both braces counts as a typed line, so its headers
    // and body are not read. The requestLineSignals table covers the setting that turns this off.
    QTest::newRow("request line holding braces is a typed line")
        << QByteArray("POST /{a} HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}") << true
        << QByteArray("POST /{a} HTTP/1.1\r\n") << false << QByteArray() << 0;
    QTest::newRow("webhook") << post +
                                    "Host: 127.0.0.1\r\nContent-Type: application/json\r\n"
                                    "Content-Length: " +
                                    length + "\r\n\r\n" + json
                             << true << post << true << json << 0;
    QTest::newRow("HTTP/1.0, header name in lower case, spaces around the value")
        << QByteArray("POST / HTTP/1.0\r\ncontent-length:   ") + length + " \r\n\r\n" + json << true
        << QByteArray("POST / HTTP/1.0\r\n") << true << json << 0;
    // Content-Length alone decides where the body ends. A second signal sent behind it must
    // neither be added to the body nor change the result.
    QTest::newRow("bytes after the body are not read")
        << post + "Content-Length: 2\r\n\r\n{}POST {\"signal\":\"long\"}\r\n"
        << true << post << true << QByteArray("{}") << 0;
    // Line editing applies to the first line only. The six body bytes, a tab, a backspace and a
    // final CR among them, must arrive as sent, or the count would no longer fit.
    QTest::newRow("body taken raw: tab and backspace stay")
        << post + "Content-Length: 6\r\n\r\n{\t\b }\r" << true << post << true
        << QByteArray("{\t\b }\r") << 0;
    QTest::newRow("body not yet complete")
        << post + "Content-Length: " + length + "\r\n\r\n" + json.chopped(1) << false
        << QByteArray() << false << QByteArray() << 0;
    QTest::newRow("headers not yet complete")
        << post + "Content-Length: 2\r\n"
        << false << QByteArray() << false << QByteArray() << 0;
    // A length of zero is a body that was read and is empty, with status 0. It differs from a
    // typed line, which has no body at all.
    QTest::newRow("Content-Length 0") << post + "Content-Length: 0\r\n\r\n"
                                      << true << post << true << QByteArray() << 0;
    QTest::newRow("largest body") << post + "Content-Length: 65536\r\n\r\n" +
                                         QByteArray(MaxBodyBytes, ' ')
                                  << true << post << true << QByteArray(MaxBodyBytes, ' ') << 0;
    QTest::newRow("Expect: 100-continue")
        << post + "Expect: 100-continue\r\nContent-Length: " + length + "\r\n\r\n" + json << true
        << post << true << json << 0;

    // A body that cannot be read: its status, no body.
    QTest::newRow("no Content-Length")
        << post + "Host: x\r\n\r\n" + json << true << post << true << QByteArray() << 411;
    QTest::newRow("Content-Length not a number")
        << post + "Content-Length: -2\r\n\r\n{}" << true << post << true << QByteArray() << 400;
    QTest::newRow("two different lengths")
        << post + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{} " << true << post << true
        << QByteArray() << 400;
    // One byte above the largest body. The request completes on its headers, without waiting for
    // 65537 bytes that never come here.
    QTest::newRow("body over the limit")
        << post + "Content-Length: 65537\r\n\r\n{}" << true << post << true << QByteArray() << 413;
    // No line end is sent, so the bound must hold inside an unfinished header line too, not only
    // when a line is complete.
    QTest::newRow("endless headers") << post + QByteArray(MaxHeaderBytes + 1, 'h') << true << post
                                     << true << QByteArray() << 431;
    QTest::newRow("other expectation")
        << post + "Expect: something-else\r\nContent-Length: 2\r\n\r\n{}" << true << post << true
        << QByteArray() << 417;

    // Chunked bodies.
    QTest::newRow("chunked") << chunked + chunk(json.first(10)) + chunk(json.sliced(10)) +
                                    "0\r\n\r\n"
                             << true << post << true << json << 0;
    // The JSON text is 47 bytes long, which is 2F in hexadecimal. The padding to 47 therefore
    // changes nothing now; it keeps the data in step with the fixed size should the text be
    // edited.
    QTest::newRow("chunked, upper-case hex and an extension")
        << chunked + "2F;name=value\r\n" + json.leftJustified(47, ' ', true) + "\r\n0\r\n\r\n"
        << true << post << true << json.leftJustified(47, ' ', true) << 0;
    // Leading zeros do not change a size, and "000" is still the last chunk. The trailer field
    // after it is read past and leaves no trace in the body.
    QTest::newRow("chunked, leading zeros and trailer fields")
        << chunked + "0002\r\n{}\r\n000\r\nX-Trailer: 1\r\n\r\n"
        << true << post << true << QByteArray("{}") << 0;
    QTest::newRow("chunked, coding name in capitals")
        << post + "Transfer-Encoding: Chunked\r\n\r\n" + chunk("{}") + "0\r\n\r\n"
        << true << post << true << QByteArray("{}") << 0;
    QTest::newRow("chunked, bytes after the last chunk not read")
        << chunked + chunk("{}") + "0\r\n\r\nPOST {\"signal\":\"long\"}\r\n"
        << true << post << true << QByteArray("{}") << 0;
    // The data holds a CR LF of its own. The chunk size says where the data ends, so a line end
    // inside it must not be taken for the end of the chunk.
    QTest::newRow("chunked, data raw") << chunked + chunk("{\t\b\r\n}") + "0\r\n\r\n"
                                       << true << post << true << QByteArray("{\t\b\r\n}") << 0;
    QTest::newRow("chunked with Expect")
        << post + "Transfer-Encoding: chunked\r\nExpect: 100-continue\r\n\r\n" + chunk(json) +
               "0\r\n\r\n"
        << true << post << true << json << 0;
    // Two halves that add up to exactly the limit are accepted, since the limit is on the joined
    // body.
    QTest::newRow("chunked, largest body")
        << chunked + chunk(QByteArray(MaxBodyBytes / 2, 'a')) +
               chunk(QByteArray(MaxBodyBytes / 2, 'b')) + "0\r\n\r\n"
        << true << post << true
        << QByteArray(MaxBodyBytes / 2, 'a') + QByteArray(MaxBodyBytes / 2, 'b') << 0;
    // Chunked data ends with a chunk of size zero, so without one the reader must go on waiting
    // however much has come.
    QTest::newRow("chunked, last chunk not yet come")
        << chunked + chunk("{}") << false << QByteArray() << false << QByteArray() << 0;
    // The zero chunk is not the end yet: an empty line must still close the trailers, even when
    // there are none.
    QTest::newRow("chunked, trailers not yet ended")
        << chunked + chunk("{}") + "0\r\n"
        << false << QByteArray() << false << QByteArray() << 0;
    // Each chunk alone is within the limit, but together they are one byte over, so the sum has to
    // be checked as chunks arrive.
    QTest::newRow("chunked over the limit")
        << chunked + chunk(QByteArray(MaxBodyBytes, 'a')) + chunk("b") + "0\r\n\r\n"
        << true << post << true << QByteArray() << 413;
    // Twenty-four hex digits need 96 bits, more than a 64-bit integer holds. The size must be
    // refused as too large, not wrap around to a small number, and this happens before any data
    // arrives.
    QTest::newRow("chunk size past every bound") << chunked + "FFFFFFFFFFFFFFFFFFFFFFFF\r\n"
                                                 << true << post << true << QByteArray() << 413;
    QTest::newRow("chunk size not hex") << chunked + "2x\r\n{}\r\n0\r\n\r\n"
                                        << true << post << true << QByteArray() << 400;
    QTest::newRow("chunk without its size") << chunked + "\r\n{}\r\n0\r\n\r\n"
                                            << true << post << true << QByteArray() << 400;
    // The size promises one byte, so after "{" a CR LF must follow. The reader finds "}" instead
    // and refuses the request.
    QTest::newRow("chunk longer than its size") << chunked + "1\r\n{}\r\n0\r\n\r\n"
                                                << true << post << true << QByteArray() << 400;
    QTest::newRow("chunk size line ended by LF alone")
        << chunked + "2\n{}\r\n0\r\n\r\n"
        << true << post << true << QByteArray() << 400;
    // The size line never ends and grows past its own bound. The digit and semicolon in front make
    // it two bytes longer than MaxChunkLineBytes.
    QTest::newRow("endless chunk extension") << chunked + "2;" + QByteArray(MaxChunkLineBytes, 'e')
                                             << true << post << true << QByteArray() << 400;
    // Each turn adds 8 bytes that carry one byte of data. 20000 turns make a body of only 20000
    // bytes, well under the limit, but 140000 bytes of framing, so it is the framing that must
    // bring the 413.
    QByteArray tinyChunks;
    for (int i = 0; i < 20000; ++i)
        tinyChunks += "1;x\r\na\r\n";
    QTest::newRow("chunk framing past the header bound")
        << chunked + tinyChunks + "0\r\n\r\n"
        << true << post << true << QByteArray() << 413;
    QTest::newRow("endless trailers") << chunked + "0\r\n" + QByteArray(MaxHeaderBytes + 1, 't')
                                      << true << post << true << QByteArray() << 431;
    // Two ways to tell the length of one body contradict each other, so the request is refused and
    // neither is preferred.
    QTest::newRow("chunked beside a length")
        << post + "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n{}" << true << post
        << true << QByteArray() << 400;
    QTest::newRow("chunked in HTTP/1.0")
        << QByteArray("POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n") + chunk("{}") +
               "0\r\n\r\n"
        << true << QByteArray("POST / HTTP/1.0\r\n") << true << QByteArray() << 400;
    QTest::newRow("chunked twice")
        << post + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n" + chunk("{}") +
               "0\r\n\r\n"
        << true << post << true << QByteArray() << 400;
    // The header is well formed but names a coding the reader does not handle, hence 501 here,
    // while the malformed or misplaced uses in the rows above give 400.
    QTest::newRow("a coding on top of chunked")
        << post + "Transfer-Encoding: gzip, chunked\r\n\r\n" + chunk("{}") + "0\r\n\r\n"
        << true << post << true << QByteArray() << 501;
}

// Sends every input in two parts and expects the same request each time, so the reader may not
// depend on how the bytes are grouped on arrival.
void TestListenerParsers::requestReader() {
    QFETCH(QByteArray, input);
    QFETCH(bool, complete);
    QFETCH(QByteArray, line);
    QFETCH(bool, hasBody);
    QFETCH(QByteArray, body);
    QFETCH(int, status);

    // The same outcome whichever way the bytes are split; large inputs in steps.
    const qsizetype step = input.size() > 1000 ? input.size() / 7 : 1;
    // Up to 1000 bytes every split point is tried, from nothing first to everything first. Longer
    // inputs use steps of a seventh, which gives 8 splits and keeps the big rows quick.
    for (qsizetype split = 0; split <= input.size(); split += step) {
        SignalRequestReader reader;
        reader.feed(QByteArrayView(input).first(split));
        reader.feed(QByteArrayView(input).sliced(split));
        QCOMPARE(reader.complete(), complete);
        // Only a complete request is taken. For the other rows the test ends with the check that
        // the reader is still waiting.
        if (!complete)
            continue;
        const SignalRequest request = reader.take();
        QCOMPARE(request.line, line);
        QCOMPARE(request.http, hasBody);
        // A refused body is present but empty, not absent. Code that uses a request must therefore
        // look at the status and not judge by has_value alone.
        QCOMPARE(request.body.has_value(), hasBody);
        if (hasBody)
            QCOMPARE(*request.body, body);
        QCOMPARE(request.status, status);
        // bodyUnread holds text exactly when the status is not 0, so either of the two tells
        // whether the body was read.
        QCOMPARE(request.bodyUnread.isEmpty(), status == 0);
    }
}

// Covers readers told not to take signals from HTTP request lines. The request line then counts as
// HTTP even when its target holds a whole signal object.
void TestListenerParsers::requestLineSignals_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("http");
    QTest::addColumn<QByteArray>("body");

    const QByteArray inLine = R"(POST /{"signal":"long","secret":"s"} HTTP/1.1)"
                              "\r\n";
    QTest::newRow("HTTP request line holding a signal: its body counts")
        << inLine + "Content-Length: 2\r\n\r\n{}" << true << QByteArray("{}");
    QTest::newRow("HTTP/1.0 request line holding a signal")
        << QByteArray(R"(POST /{"signal":"long"} HTTP/1.0)"
                      "\r\nContent-Length: 0\r\n\r\n")
        << true << QByteArray();
    // The setting concerns HTTP request lines only. The usage example has no HTTP version at its
    // end, so it stays a typed line and the header-like text behind it is ignored.
    QTest::newRow("typed signal stays a line")
        << UsageExample + "\r\nContent-Length: 2\r\n\r\n{}" << false << QByteArray();
}

void TestListenerParsers::requestLineSignals() {
    QFETCH(QByteArray, input);
    QFETCH(bool, http);
    QFETCH(QByteArray, body);
    // The first argument is a default LineReader, there only because the setting comes second.
    SignalRequestReader reader(LineReader(), LineSignals::NotFromHttpRequestLines);
    reader.feed(input);
    QVERIFY(reader.complete());
    const SignalRequest request = reader.take();
    QCOMPARE(request.http, http);
    QCOMPARE(request.body.has_value(), http);
    if (http)
        QCOMPARE(*request.body, body);
}

// A "100 Continue" is due only for an HTTP/1.1 request that asks for it and has a body the reader
// is willing to take. If the request would be refused, or has no body, the final reply comes
// instead.
void TestListenerParsers::continueDue_data() {
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<bool>("due");
    const QByteArray post = "POST /hook HTTP/1.1\r\n";
    QTest::newRow("HTTP/1.1 with a length")
        << post + "Expect: 100-continue\r\nContent-Length: 2\r\n\r\n"
        << true;
    QTest::newRow("value in capitals") << post + "expect: 100-Continue\r\nContent-Length: 2\r\n\r\n"
                                       << true;
    QTest::newRow("chunked") << post + "Expect: 100-continue\r\nTransfer-Encoding: chunked\r\n\r\n"
                             << true;
    QTest::newRow("no Expect") << post + "Content-Length: 2\r\n\r\n" << false;
    QTest::newRow("HTTP/1.0")
        << QByteArray("POST / HTTP/1.0\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n")
        << false;
    QTest::newRow("body over the limit: the refusal instead")
        << post + "Expect: 100-continue\r\nContent-Length: 65537\r\n\r\n"
        << false;
    QTest::newRow("no body to wait for")
        << post + "Expect: 100-continue\r\nContent-Length: 0\r\n\r\n"
        << false;
    QTest::newRow("no length: the refusal instead") << post + "Expect: 100-continue\r\n\r\n"
                                                    << false;
}

void TestListenerParsers::continueDue() {
    QFETCH(QByteArray, headers);
    QFETCH(bool, due);
    SignalRequestReader reader;
    // Holds back only the last LF, so the empty line that closes the headers is still unfinished
    // and the answer must not be given yet.
    reader.feed(headers.chopped(1));
    QVERIFY(!reader.takeContinueDue()); // not before the headers end
    reader.feed(headers.last(1));
    QCOMPARE(reader.takeContinueDue(), due);
    // Asking also clears the mark, so a caller that checks after each read cannot send the interim
    // reply twice.
    QVERIFY(!reader.takeContinueDue()); // once
}

// Form tells what the bytes so far can still become. It stays Undecided while they are the
// beginning of a valid POST request line and turns to Typed at the first byte that rules this out.
void TestListenerParsers::readerForm_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("form");
    using Form = SignalRequestReader::Form;
    // The form is stored as an int, because a table column needs a type Qt Test knows without
    // further declaration. The test casts its own value in the same way.
    const auto row = [](const char* name, QByteArray input, Form form) {
        QTest::newRow(name) << std::move(input) << static_cast<int>(form);
    };
    row("nothing yet", {}, Form::Undecided);
    row("method begun", "PO", Form::Undecided);
    row("target begun", "POST /ho", Form::Undecided);
    // "HTTP/1." can still become 1.0 or 1.1. The row with HTTP/2 shows the other side: its last
    // digit settles the matter without a line end.
    row("version begun", "POST /hook HTTP/1.", Form::Undecided);
    row("request line ended", "POST /hook HTTP/1.1\r\n", Form::Http);
    row("in the body", "POST /hook HTTP/1.1\r\nContent-Length: 9\r\n\r\n{", Form::Http);
    row("another method", "GET / HTTP/1.1\r\n", Form::Typed);
    row("lower-case method", "post", Form::Typed);
    row("typed text", "hello", Form::Typed);
    row("a word after the target", "POST /hook X", Form::Typed);
    row("a second word after the target", "POST /hook HTTP/1.1 x", Form::Typed);
    // The second space closes a target that is still empty, so no valid request line can follow.
    row("no target", "POST  ", Form::Typed);
    row("typed signal on one line", UsageExample + "\r\n", Form::Typed);
    row("HTTP/2", "POST / HTTP/2", Form::Typed);
}

void TestListenerParsers::readerForm() {
    QFETCH(QByteArray, input);
    QFETCH(int, form);
    SignalRequestReader reader;
    reader.feed(input);
    QCOMPARE(static_cast<int>(reader.form()), form);
}

// Covers a peer that closes before the request is whole. Text without a line end becomes the line,
// an HTTP request cut short becomes a refusal, and a peer that sent nothing leaves no request.
void TestListenerParsers::requestReaderAtClose_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("hasBody");

    QTest::newRow("text left without line end is the line")
        << UsageExample << true << UsageExample << false;
    QTest::newRow("nothing sent") << QByteArray() << false << QByteArray() << false;
    // The editing has been done by the time the rest is taken, so the b removed by the backspace
    // does not come back.
    QTest::newRow("text after a backspace")
        << QByteArray("ab\b") << true << QByteArray("a") << false;
    QTest::newRow("HTTP request cut short in its headers")
        << QByteArray("POST / HTTP/1.1\r\nContent-Le") << true << QByteArray("POST / HTTP/1.1\r\n")
        << true;
    QTest::newRow("HTTP request cut short in its body")
        << QByteArray("POST / HTTP/1.1\r\nContent-Length: 9\r\n\r\n{}") << true
        << QByteArray("POST / HTTP/1.1\r\n") << true;
    QTest::newRow("HTTP request cut short in a chunk")
        << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n9\r\n{}") << true
        << QByteArray("POST / HTTP/1.1\r\n") << true;
}

void TestListenerParsers::requestReaderAtClose() {
    QFETCH(QByteArray, input);
    QFETCH(bool, complete);
    QFETCH(QByteArray, line);
    QFETCH(bool, hasBody);

    SignalRequestReader reader;
    reader.feed(input);
    // Makes sure that it is finish, and not the bytes alone, that completes the request in every
    // row.
    QVERIFY(!reader.complete());
    QCOMPARE(reader.finish(), complete);
    // Called for the row without a request too, where take has to give back an empty line and no
    // body.
    const SignalRequest request = reader.take();
    QCOMPARE(request.line, line);
    QCOMPARE(request.body.has_value(), hasBody);
    // A body cut short is never passed on in part: the two bytes received of the promised nine are
    // left out, and the status is 400.
    if (hasBody) {
        QVERIFY(request.body->isEmpty());
        QCOMPARE(request.status, 400);
    }
}

// A LineReader alone goes on after a line that is too long and would report the signal behind it
// as a fresh line. A request reader must not, since the tail of an over-long line would then be
// acted on as a signal.
void TestListenerParsers::overLongFirstLineIsNoRequest_data() {
    QTest::addColumn<QByteArray>("input");
    const QByteArray over(MaxLineBytes + 1, 'x');
    QTest::newRow("a signal after the limit") << over + UsageExample + "\r\n";
    QTest::newRow("a signal left at close") << over + UsageExample;
    QTest::newRow("a tab past the limit") << QByteArray(MaxLineBytes, 'x') + "\t" + UsageExample;
}

void TestListenerParsers::overLongFirstLineIsNoRequest() {
    QFETCH(QByteArray, input);
    SignalRequestReader reader;
    reader.feed(input);
    // The three checks belong together: the reader reports the length, never completes, and does
    // not turn the leftover text into a request when the connection closes.
    QVERIFY(reader.tooLong());
    QVERIFY(!reader.complete());
    QVERIFY(!reader.finish());
    QVERIFY(reader.take().line.isEmpty());
    // The longest line that fits is still a request.
    SignalRequestReader fits;
    // The filler and the example together are MaxLineBytes - 1 long, and the CR LF makes that
    // MaxLineBytes + 1, the same size as the longest line kept in the lineReader table.
    fits.feed(QByteArray(QByteArray(MaxLineBytes - 1 - UsageExample.size(), 'x') + UsageExample +
                         "\r\n"));
    QVERIFY(fits.complete() && !fits.tooLong());
}

// Pairs a comma-separated list with a peer address. The rows named as default use the list a fresh
// ListenerConfig starts with, so changing that default may mean changing expectations here.
void TestListenerParsers::allowList_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("peer");
    QTest::addColumn<bool>("allowed");

    const QString defaults = tw::ListenerConfig().allow;
    QTest::newRow("loopback") << defaults << QStringLiteral("127.0.0.1") << true;
    QTest::newRow("second loopback") << defaults << QStringLiteral("127.0.0.2") << true;
    // A device on the same network is no sender unless the user adds its range.
    const QString withPrivate = defaults + u",10.0.0.0/8,172.16.0.0/12,192.168.0.0/16";
    for (const char* address : {"192.168.1.20", "10.200.3.4", "172.16.0.1", "172.31.255.254"}) {
        QTest::addRow("private %s by default", address)
            << defaults << QString::fromLatin1(address) << false;
        QTest::addRow("private %s added", address)
            << withPrivate << QString::fromLatin1(address) << true;
    }
    QTest::newRow("just above 172.16/12") << withPrivate << QStringLiteral("172.32.0.1") << false;
    QTest::newRow("link-local") << defaults << QStringLiteral("169.254.1.1") << false;
    for (const char* address : {"52.89.214.238", "34.212.75.30", "54.218.53.128", "52.32.178.7"})
        QTest::addRow("webhook sender %s", address)
            << defaults << QString::fromLatin1(address) << true;
    QTest::newRow("neighbour of a webhook sender")
        << defaults << QStringLiteral("52.89.214.239") << false;
    QTest::newRow("public address") << defaults << QStringLiteral("8.8.8.8") << false;
    // A socket that listens on IPv6 as well may report an IPv4 peer in this form. It has to be
    // matched by the IPv4 address inside it, or listed senders would be refused.
    QTest::newRow("IPv4-mapped IPv6")
        << withPrivate << QStringLiteral("::ffff:192.168.0.9") << true;
    QTest::newRow("IPv4-mapped loopback") << defaults << QStringLiteral("::ffff:127.0.0.1") << true;
    QTest::newRow("IPv6 loopback") << defaults << QStringLiteral("::1") << false;
    QTest::newRow("single host only")
        << QStringLiteral("127.0.0.1/32") << QStringLiteral("127.0.0.2") << false;
    QTest::newRow("single host itself")
        << QStringLiteral("127.0.0.1/32") << QStringLiteral("127.0.0.1") << true;
    QTest::newRow("spaces around entries")
        << QStringLiteral(" 10.0.0.0/8 , 1.2.3.4 ") << QStringLiteral("1.2.3.4") << true;
    // An empty list allows nobody, not everybody, and loopback is no exception.
    QTest::newRow("empty list") << QString() << QStringLiteral("127.0.0.1") << false;
}

void TestListenerParsers::allowList() {
    QFETCH(QString, list);
    QFETCH(QString, peer);
    QFETCH(bool, allowed);
    const AllowList parsed = AllowList::parse(list);
    // Guards the table itself: a mistyped entry would be rejected and allow nothing, and a row
    // expecting a refusal would then pass for the wrong reason.
    QVERIFY(parsed.rejectedEntries().isEmpty());
    QCOMPARE(parsed.allows(QHostAddress(peer)), allowed);
}

// Of the seven entries two are kept, four are reported in the order given, and the empty one
// between two commas is passed over without a report. A bad entry does not spoil the valid ones
// around it.
void TestListenerParsers::allowListRejectsEntries() {
    const AllowList list =
        AllowList::parse(u"10.0.0.0/8,bogus,::1,1.2.3.4/33,,192.168.0.0/16,300.1.1.1");
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.rejectedEntries(), QStringList({"bogus", "::1", "1.2.3.4/33", "300.1.1.1"}));
    // An entry with the impossible prefix length 33 is dropped whole and not treated as the single
    // host 1.2.3.4.
    QVERIFY(!list.allows(QHostAddress(QStringLiteral("1.2.3.4"))));
}

// Pins the size of the page. The same 392 is expected as Content-Length in usageHeader, so a
// change to the page text means adjusting both tests, and the index as well if lines move.
void TestListenerParsers::usagePage() {
    QCOMPARE(usagePageLines().size(), 10);
    QCOMPARE(usagePageLength(), 392);
    QCOMPARE(usagePageLines().at(7), UsageExample);
}

// The time is passed in, not read from the clock, so the Date line can be compared exactly. The
// header lines come without CR LF.
void TestListenerParsers::usageHeader() {
    const QDateTime when(QDate(2024, 3, 1), QTime(14, 3, 2), Qt::UTC);
    QCOMPARE(usageReplyHeaderLines(when),
             QByteArrayList({"HTTP/1.1 200 OK", "Date: Fri, 01 Mar 2024 14:03:02 GMT",
                             "Server: myserver", "Content-Type: text/html; charset=iso-8859-1",
                             "Content-Length: 392"}));
}

// The expected dates have the fixed form of HTTP: English names, a two-digit day and time, always
// in GMT.
void TestListenerParsers::httpDate_data() {
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QByteArray>("date");
    const auto utc = [](int y, int mo, int d, int h, int mi, int s) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
    };
    QTest::newRow("RFC 9110 example")
        << utc(1994, 11, 6, 8, 49, 37) << QByteArray("Sun, 06 Nov 1994 08:49:37 GMT");
    QTest::newRow("leap day") << utc(2024, 2, 29, 0, 0, 0)
                              << QByteArray("Thu, 29 Feb 2024 00:00:00 GMT");
    QTest::newRow("last second of a year")
        << utc(2026, 12, 31, 23, 59, 59) << QByteArray("Thu, 31 Dec 2026 23:59:59 GMT");
    // Each weekday and month name once.
    const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    // 1 January 2024 was a Monday, so day 1 + i falls on days[i]. The days run from 1 to 7, which
    // is why a literal 0 in front is enough to make two digits.
    for (int i = 0; i < 7; ++i)
        QTest::addRow("%s", days[i])
            << utc(2024, 1, 1 + i, 12, 0, 0)
            << QByteArray(days[i]) + ", 0" + QByteArray::number(1 + i) + " Jan 2024 12:00:00 GMT";
    const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The weekday comes from QDate, whose dayOfWeek counts from 1 for Monday, hence the - 1. For
    // 15 January 2025 it gives 3, so days[2], "Wed".
    for (int m = 1; m <= 12; ++m)
        QTest::addRow("%s", months[m - 1]) << utc(2025, m, 15, 9, 5, 3)
                                           << QByteArray(days[QDate(2025, m, 15).dayOfWeek() - 1]) +
                                                  ", 15 " + months[m - 1] + " 2025 09:05:03 GMT";
    // Local times are given in GMT.
    QTest::newRow("offset east") << QDateTime(QDate(2024, 3, 1), QTime(1, 30, 0), Qt::OffsetFromUTC,
                                              2 * 3600)
                                 << QByteArray("Thu, 29 Feb 2024 23:30:00 GMT");
    QTest::newRow("offset west") << QDateTime(QDate(2024, 12, 31), QTime(22, 0, 0),
                                              Qt::OffsetFromUTC, -5 * 3600)
                                 << QByteArray("Wed, 01 Jan 2025 03:00:00 GMT");
}

void TestListenerParsers::httpDate() {
    QFETCH(QDateTime, when);
    QFETCH(QByteArray, date);
    // The day and month names are English under any locale.
    const QLocale previous;
    // German month names differ from the English ones, as in Okt for Oct, so a formatter that
    // follows the default locale would fail here. The default belongs to the whole process and is
    // therefore put back at the end.
    QLocale::setDefault(QLocale(QLocale::German));
    QCOMPARE(tw::listener::httpDate(when), date);
    QLocale::setDefault(previous);
}

// Compares the reply byte for byte. The length of 11 is the 9 letters of "Forbidden" and its CR
// LF.
void TestListenerParsers::forbiddenReply() {
    const QDateTime when(QDate(2024, 3, 1), QTime(14, 3, 2), Qt::UTC);
    QCOMPARE(tw::listener::forbiddenReply(when),
             QByteArray("HTTP/1.1 403 Forbidden\r\n"
                        "Date: Fri, 01 Mar 2024 14:03:02 GMT\r\n"
                        "Content-Type: text/plain; charset=utf-8\r\n"
                        "Content-Length: 11\r\n"
                        "Connection: close\r\n"
                        "\r\n"
                        "Forbidden\r\n"));
}

// Lists the codes that the requestReader table expects for refused bodies. A new refusal status
// there needs its reason text here.
void TestListenerParsers::statusReply_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("400") << 400 << QByteArray("Bad Request");
    QTest::newRow("411") << 411 << QByteArray("Length Required");
    QTest::newRow("413") << 413 << QByteArray("Content Too Large");
    QTest::newRow("417") << 417 << QByteArray("Expectation Failed");
    QTest::newRow("431") << 431 << QByteArray("Request Header Fields Too Large");
    QTest::newRow("501") << 501 << QByteArray("Not Implemented");
}

// The reason appears twice, in the status line and as the body. The body adds a CR LF, so "Bad
// Request" with 11 letters gives a Content-Length of 13.
void TestListenerParsers::statusReply() {
    QFETCH(int, status);
    QFETCH(QByteArray, reason);
    const QDateTime when(QDate(2024, 3, 1), QTime(14, 3, 2), Qt::UTC);
    QCOMPARE(tw::listener::statusReply(status, when),
             "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                 "\r\n"
                 "Date: Fri, 01 Mar 2024 14:03:02 GMT\r\n"
                 "Content-Type: text/plain; charset=utf-8\r\n"
                 "Content-Length: " +
                 QByteArray::number(reason.size() + 2) +
                 "\r\n"
                 "Connection: close\r\n"
                 "\r\n" +
                 reason + "\r\n");
    // The interim reply has no headers and no body, just the status line and the empty line that
    // ends it. The real reply still follows on the same connection.
    QCOMPARE(tw::listener::continueReply(), QByteArray("HTTP/1.1 100 Continue\r\n\r\n"));
}

// A secret matches only if every byte and the length agree. The near misses differ at the first
// byte, at the last byte, or in length alone.
void TestListenerParsers::secretMatches_data() {
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<QByteArray>("secret");
    QTest::addColumn<bool>("matches");
    QTest::newRow("same") << QByteArray("hunter2") << QByteArray("hunter2") << true;
    QTest::newRow("UTF-8") << QByteArray("clé") << QByteArray("clé") << true;
    QTest::newRow("last byte differs") << QByteArray("hunter3") << QByteArray("hunter2") << false;
    QTest::newRow("first byte differs") << QByteArray("Hunter2") << QByteArray("hunter2") << false;
    QTest::newRow("prefix") << QByteArray("hunter") << QByteArray("hunter2") << false;
    QTest::newRow("longer") << QByteArray("hunter22") << QByteArray("hunter2") << false;
    QTest::newRow("empty given") << QByteArray() << QByteArray("hunter2") << false;
    // The length of 8 is given so that the NUL becomes part of the value. A comparison that stops
    // at the first NUL would wrongly call the two equal.
    QTest::newRow("NUL padded") << QByteArray("hunter2\0", 8) << QByteArray("hunter2") << false;
    // Two empty values are equal yet must not match, so a request that gives no secret does not
    // pass where none is set.
    QTest::newRow("no secret set") << QByteArray() << QByteArray() << false;
}

void TestListenerParsers::secretMatches() {
    QFETCH(QByteArray, given);
    QFETCH(QByteArray, secret);
    QFETCH(bool, matches);
    QCOMPARE(tw::listener::secretMatches(given, secret), matches);
}

// A secret fits if the smallest signal that carries it, written as JSON, is no larger than the
// largest body. What counts is its size after escaping, in bytes and not in characters.
void TestListenerParsers::secretFitsInSignal_data() {
    QTest::addColumn<QByteArray>("secret");
    QTest::addColumn<bool>("fits");
    // The signal around the secret is 29 bytes. sizeof also counts the closing NUL, which the + 1
    // makes good, so with a limit of 65536 the longest secret is 65507 bytes. The cast keeps the
    // sum signed.
    const qsizetype longest =
        MaxBodyBytes - qsizetype(sizeof R"({"signal":"long","secret":""})") + 1;
    QCOMPARE(longestSecretBytes(), longest);
    QTest::newRow("short") << QByteArray("hunter2") << true;
    QTest::newRow("longest") << QByteArray(longest, 'x') << true;
    QTest::newRow("one byte more") << QByteArray(longest + 1, 'x') << false;
    // Half of 65507, rounded down, plus 1 is 32754 characters of two bytes each. That makes 65508
    // bytes, one too many, although the number of characters is far below the limit.
    QTest::newRow("multi-byte UTF-8 counts its bytes")
        << QByteArray("\xc3\x84").repeated(longest / 2 + 1) << false;
    // The secret itself has the longest allowed size, but the quote is written as a backslash and
    // a quote, which puts it one byte over. The next row gives up one more byte and fits exactly.
    QTest::newRow("a quote is written escaped") << QByteArray(longest - 1, 'x') + '"' << false;
    QTest::newRow("a quote with room for its escape") << QByteArray(longest - 2, 'x') + '"' << true;
    QTest::newRow("a control byte takes six") << QByteArray(longest - 5, 'x') + '\x01' << false;
    QTest::newRow("a control byte with room for six")
        << QByteArray(longest - 6, 'x') + '\x01' << true;
    QTest::newRow("over the body limit") << QByteArray(MaxBodyBytes + 1, 'x') << false;

    // The longest one fits in a body the reader takes whole.
    SignalRequestReader reader;
    // The wrapping of 29 bytes and the longest secret make a body of exactly MaxBodyBytes. Feeding
    // it to a real reader ties the computed limit to what is accepted in practice.
    const QByteArray body = R"({"signal":"long","secret":")" + QByteArray(longest, 'x') + R"("})";
    reader.feed(QByteArray("POST / HTTP/1.1\r\nContent-Length: " + QByteArray::number(body.size()) +
                           "\r\n\r\n" + body));
    QVERIFY(reader.complete());
    QCOMPARE(*reader.take().body, body);
}

void TestListenerParsers::secretFitsInSignal() {
    QFETCH(QByteArray, secret);
    QFETCH(bool, fits);
    QCOMPARE(tw::listener::secretFitsInSignal(secret), fits);
}

// Runs the tests without creating an application object, so nothing tested here may rely on one or
// on its event loop. Since the class is defined in a .cpp file, its moc output has to be included
// below.
QTEST_APPLESS_MAIN(TestListenerParsers)
#include "tst_listener_parsers.moc"
