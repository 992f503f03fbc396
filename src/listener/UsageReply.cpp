// SPDX-License-Identifier: GPL-3.0-or-later
#include "UsageReply.h"

#include <array>
#include <cstdio>

namespace tw::listener {

// Builds the listener's replies as raw HTTP text: a fixed usage page with its headers, error
// replies and the interim 100. The usage headers take their length from the same list of lines
// that gets sent, so an edit to the page needs no second change. The list is built on the first
// call and shared by reference afterwards.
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

qsizetype usagePageLength() {
    qsizetype length = 0;
    // The stored lines have no line end, so each counts two bytes more for its CR LF: `<br>` is 4
    // + 2 = 6.
    for (const QByteArray& line : usagePageLines())
        length += line.size() + 2;
    return length;
}

QByteArray httpDate(const QDateTime& when) {
    static constexpr std::array<const char*, 7> Days{"Mon", "Tue", "Wed", "Thu",
                                                     "Fri", "Sat", "Sun"};
    static constexpr std::array<const char*, 12> Months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Weekday and date must both come from the UTC value: 00:30 on a Monday at UTC+2 is 22:30 on
    // Sunday.
    const QDateTime utc = when.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    char text[32];
    // Qt numbers weekdays from Monday = 1 and months from January = 1, hence the minus one. Both
    // are 0 for an invalid date, so `when` must be valid. With a four-digit year the text takes 29
    // characters and the terminator.
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT",
                  Days[std::size_t(date.dayOfWeek() - 1)], date.day(),
                  Months[std::size_t(date.month() - 1)], date.year(), time.hour(), time.minute(),
                  time.second());
    return QByteArray(text);
}

QByteArrayList usageReplyHeaderLines(const QDateTime& now) {
    return {
        "HTTP/1.1 200 OK",
        "Date: " + httpDate(now),
        "Server: myserver",
        "Content-Type: text/html; charset=iso-8859-1",
        "Content-Length: " + QByteArray::number(usagePageLength()),
    };
}

QByteArray reasonPhrase(int status) {
    // clang-format off
    switch (status) {
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 417: return "Expectation Failed";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    default:  return "Error";
    }
    // clang-format on
}

QByteArray statusReply(int status, const QDateTime& now) {
    // The CR LF is part of the body, so a 403 announces 9 + 2 = 11 bytes.
    const QByteArray body = reasonPhrase(status) + "\r\n";
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) +
           "\r\n"
           "Date: " +
           httpDate(now) +
           "\r\n"
           "Content-Type: text/plain; charset=utf-8\r\n"
           "Content-Length: " +
           QByteArray::number(body.size()) +
           "\r\n"
           "Connection: close\r\n"
           "\r\n" +
           body;
}

QByteArray forbiddenReply(const QDateTime& now) {
    return statusReply(403, now);
}

QByteArray continueReply() {
    return QByteArrayLiteral("HTTP/1.1 100 Continue\r\n\r\n");
}

} // namespace tw::listener
