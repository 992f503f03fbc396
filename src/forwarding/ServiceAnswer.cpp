// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServiceAnswer.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>

namespace tw::forwarding {

namespace {

// Decides what an HTTP answer means for the message that was sent: delivered, worth another try,
// or to be stopped with a reason. judgeAnswer sorts by status and asks retryHintMs for a waiting
// time only on a 429. serviceReason draws a readable line from the body, and backoffMs derives a
// wait from the number of failures alone. The functions keep no state between calls, and waits are
// in milliseconds.
constexpr int MaxBackoffMs = 5 * 60 * 1000;

// Rounds up, so 0.0004 s becomes 1 ms rather than 0. The cap is applied while the value is still a
// double, because casting one too large for int is undefined. NaN, infinity and negative numbers
// give no hint.
std::optional<int> secondsToMs(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    return static_cast<int>(std::min(std::ceil(seconds * 1000), double{MaxRetryHintMs}));
}

// Reason phrases for answers that come without one (HTTP/2 has none).
QByteArray standardReason(int status) {
    switch (status) {
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 410:
        return "Gone";
    case 413:
        return "Payload Too Large";
    default:
        return {};
    }
}

// "Wed, 21 Oct 2015 07:28:00 GMT"; Qt reads the zone only as an offset.
QDateTime httpDate(QByteArray text) {
    text = text.trimmed();
    if (text.endsWith(" GMT") || text.endsWith(" UTC"))
        text = text.chopped(4) + " +0000";
    return QDateTime::fromString(QString::fromLatin1(text), Qt::RFC2822Date);
}

} // namespace

std::optional<int> retryHintMs(const QByteArray& body, const QByteArray& retryAfterHeader,
                               const QByteArray& dateHeader) {
    // A body that is not a JSON object yields an empty one, so both lookups miss and the header
    // decides.
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const QJsonValue telegram =
        object.value(QStringLiteral("parameters")).toObject().value(QStringLiteral("retry_after"));
    // The first number found settles it: a negative one here gives no hint at all, without a look
    // at the later sources.
    if (telegram.isDouble())
        return secondsToMs(telegram.toDouble());
    const QJsonValue discord = object.value(QStringLiteral("retry_after"));
    if (discord.isDouble())
        return secondsToMs(discord.toDouble());
    bool ok = false;
    const double header = retryAfterHeader.trimmed().toDouble(&ok);
    if (ok)
        return secondsToMs(header);
    if (const QDateTime until = httpDate(retryAfterHeader); until.isValid()) {
        // Measured from the server's own Date when there is one, so a wrong local clock does not
        // matter: Date 07:28:00 and Retry-After 07:28:30 give 30,000 ms. A moment already past
        // gives 0.
        const QDateTime answered = httpDate(dateHeader);
        const QDateTime from = answered.isValid() ? answered : QDateTime::currentDateTimeUtc();
        return secondsToMs(std::max<qint64>(0, from.msecsTo(until)) / 1000.0);
    }
    return std::nullopt;
}

QString serviceReason(const QByteArray& body) {
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    QString reason;
    // The first key holding a string wins; an "error" that is a number or an object is passed
    // over.
    for (const char* key : {"description", "message", "error"})
        if (const QJsonValue value = object.value(QLatin1StringView(key)); value.isString()) {
            reason = value.toString();
            break;
        }
    // Telegram leads with the status's own words: "Bad Request: chat not found".
    static const QRegularExpression lead(
        QStringLiteral("^(Bad Request|Unauthorized|Forbidden|Not Found|Conflict): "));
    reason.remove(lead);
    // Line breaks and control characters become spaces, and simplified() then collapses the runs,
    // so the reason stays on one line.
    QString line;
    for (const QChar c : reason)
        line += c.isPrint() ? c : u' ';
    line = line.simplified();
    // 159 characters and the ellipsis make 160 at most.
    if (line.size() > 160)
        line = line.left(159) + u'…';
    return line;
}

AnswerVerdict judgeAnswer(const ServiceAnswer& answer) {
    const int status = answer.status;
    if (status >= 200 && status < 300)
        return {Verdict::Delivered, std::nullopt, {}};
    if (status == 429)
        return {Verdict::Retry,
                retryHintMs(answer.body, answer.retryAfterHeader, answer.dateHeader),
                {}};
    // No answer, a request timeout and server errors may pass, but they carry no hint here.
    // Redirects do not match and fall through to Stop, as post() does not follow them.
    if (status == 0 || status == 408 || status >= 500)
        return {Verdict::Retry, std::nullopt, {}};
    // Any other answer (401, 403, 404, a 400 "chat not found") will not heal
    // by sending again.
    const QByteArray reason = answer.reason.isEmpty() ? standardReason(status) : answer.reason;
    QString why = QString::number(status);
    if (!reason.isEmpty())
        why += u' ' + QString::fromLatin1(reason).simplified().left(80);
    return {Verdict::Stop, std::nullopt, why};
}

// Doubles from one second: 1, 2, 3 failures give 1,000, 2,000, 4,000 ms; 9 give 256,000, and 10
// would give 512,000 but are capped at 300,000.
int backoffMs(int failures) {
    if (failures <= 1)
        return 1000;
    // Keeps the shift within int: the largest one left is 1000 << 19, or 524,288,000.
    if (failures > 20)
        return MaxBackoffMs;
    return std::min(1000 << (failures - 1), MaxBackoffMs);
}

} // namespace tw::forwarding
