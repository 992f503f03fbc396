/*
 * Builds the usage reply as separate lines without line ends, so that the sender adds CR LF to
 * each. The Content-Length header is computed from the same page lines that are sent, which keeps
 * the two in step when the page text changes.
 */
#include "UsageReply.h"

namespace tw::listener {

const QByteArrayList& usagePageLines() {
    // clang-format off
    static const QByteArrayList lines{
        "<html><head>",
        "<title>Welcome to Tidewatch</title>",
        "</head><body>",
        "Usage: <br>",
        R"({  "signal": "short",  "message": "short signal on 5 minutes" } <br>)",
        R"({  "signal": "long",  "message": "long signal on 5 minutes" } <br>)",
        "<br> Example for testing with putty raw socket...<br>",
        R"(POST Standard message readable in tradingview. {  "signal": "long",  "message": "TEST SIGNAL!" })",
        "<br>",
        "</body></html>",
    };
    // clang-format on
    return lines;
}

// The 2 is the CR LF the sender appends to a line: "<br>" counts as 4 + 2 = 6 bytes. Line ends
// written any other way would make this length wrong.
qsizetype usagePageLength() {
    qsizetype length = 0;
    for (const QByteArray& line : usagePageLines())
        length += line.size() + 2;
    return length;
}

QByteArrayList usageReplyHeaderLines(const QDateTime& now, const QLocale& locale) {
    const QString date = locale.toString(now, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"));
    return {
        "HTTP/1.1 200 OK",
        "Date: " + date.toUtf8() + " GMT+2",
        "Server: myserver",
        "Content-Type: text/html; charset=iso-8859-1",
        "Content-Length: " + QByteArray::number(usagePageLength()),
    };
}

} // namespace tw::listener
