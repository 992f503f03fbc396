// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServiceRequest.h"

#include "MessageText.h"
#include "ServiceTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace tw::forwarding {

namespace {

// Turns queued alert events and a destination's settings into one HTTP request, and sends nothing
// itself. destinationProblem comes first, because buildRequest puts the secret, chat id and topic
// into an address, header or body without checking them again. eventsPerRequest then tells how
// many events from the front of the queue fit, and buildRequest takes that count. Both go by the
// service's maxTextLength, and no state is kept between calls.
const QByteArray Json = "application/json";

// The pattern must match the whole text: anchoredPattern wraps it in a group, so both sides of a
// "|" are anchored too.
bool matches(const QString& text, const char* pattern) {
    const QRegularExpression re(QRegularExpression::anchoredPattern(QLatin1StringView(pattern)));
    return re.match(text).hasMatch();
}

bool isHttpsUrl(const QString& text) {
    // StrictMode rejects a malformed address instead of repairing it. A user name or password
    // before the host is refused too.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty() &&
           url.userInfo().isEmpty();
}

QString baseOf(const DestinationConfig& config) {
    QString base = config.baseUrl.isEmpty()
                       ? QString::fromLatin1(traitsOf(config.service).defaultUrl)
                       : config.baseUrl;
    // Callers add their own slash, so a base ending in "//" loses both and the joined path has
    // just one.
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// ntfy's priorities: 3 default, 4 high, 5 urgent.
int ntfyPriority(const AlertEvent& event) {
    switch (event.kind) {
    case AlertKind::WhaleOrder:
        // The highest matching level wins: 5 and up give 5, 3 and 4 give 4, and lower levels give
        // 3.
        return event.level >= 5 ? 5 : event.level >= 3 ? 4 : 3;
    case AlertKind::Signal:
    case AlertKind::Liquidation:
        return 4;
    case AlertKind::Summary:
    case AlertKind::Test:
        return 3;
    }
    return 3;
}

QByteArray ntfyTag(AlertKind kind) {
    switch (kind) {
    case AlertKind::WhaleOrder:
        return "whale";
    case AlertKind::Summary:
        return "bar_chart";
    case AlertKind::Signal:
        return "chart_with_upwards_trend";
    case AlertKind::Liquidation:
        return "boom";
    case AlertKind::Test:
        return "white_check_mark";
    }
    return {};
}

} // namespace

// Receivers of the webhook see these strings, so changing one changes the payload. A liquidation
// cascade gets its name in buildRequest instead.
QString kindName(AlertKind kind) {
    switch (kind) {
    case AlertKind::WhaleOrder:
        return QStringLiteral("whale_order");
    case AlertKind::Summary:
        return QStringLiteral("summary");
    case AlertKind::Signal:
        return QStringLiteral("signal");
    case AlertKind::Liquidation:
        return QStringLiteral("liquidation");
    case AlertKind::Test:
        return QStringLiteral("test");
    }
    return {};
}

QString destinationProblem(const DestinationConfig& config, const QString& secret) {
    switch (config.service) {
    case Service::Telegram:
        if (!isHttpsUrl(baseOf(config)))
            return QStringLiteral("the API address must start with https://");
        // The token becomes part of the address path. The pattern admits no "/", "?" or "#", which
        // would change where the request goes.
        if (!matches(secret, "[0-9]{1,20}:[A-Za-z0-9_-]{20,100}"))
            return QStringLiteral("the bot token is missing or malformed");
        if (!matches(config.chatId, "-?[0-9]{1,20}|@[A-Za-z0-9_]{5,64}"))
            return QStringLiteral("the chat id is missing or malformed");
        return {};
    case Service::Ntfy:
        if (!isHttpsUrl(baseOf(config)))
            return QStringLiteral("the server address must start with https://");
        if (!matches(config.topic, "[A-Za-z0-9_-]{1,64}"))
            return QStringLiteral("the topic is missing or malformed");
        // The token is optional. Allowing just visible ASCII keeps line breaks and spaces out of
        // the Authorization header and lets toLatin1 in buildRequest lose nothing.
        if (!secret.isEmpty() && !matches(secret, "[\\x21-\\x7e]{1,256}"))
            return QStringLiteral("the access token is malformed");
        return {};
    case Service::Discord:
    case Service::Webhook:
        // For these two services the secret is the whole address, so baseUrl is not read.
        if (!isHttpsUrl(secret))
            return QStringLiteral("the webhook address must start with https://");
        return {};
    }
    return QStringLiteral("unknown service");
}

qsizetype eventsPerRequest(const DestinationConfig& config, const QList<AlertEvent>& events,
                           qint64 dropped) {
    const int maxLength = traitsOf(config.service).maxTextLength;
    // A length of 0 means one event per request, so dropped plays no part in the count.
    if (maxLength == 0)
        return events.isEmpty() ? 0 : 1;
    return eventsThatFit(events, dropped, maxLength);
}

// count should come from eventsPerRequest with the same events and dropped, so that the folded
// text keeps to maxLength. A webhook ignores count and sends the first event, so events must not
// be empty there.
HttpRequest buildRequest(const DestinationConfig& config, const QString& secret,
                         const QList<AlertEvent>& events, qsizetype count, qint64 dropped) {
    const int maxLength = traitsOf(config.service).maxTextLength;
    HttpRequest request;
    switch (config.service) {
    case Service::Telegram:
        // The address contains the bot token, so it is as secret as the token itself.
        request.url = QUrl(baseOf(config) % u"/bot" % secret % u"/sendMessage");
        request.headers = {{"Content-Type", Json}};
        request.body =
            compact({{QStringLiteral("chat_id"), config.chatId},
                     {QStringLiteral("text"), foldedText(events, count, dropped, maxLength)}});
        break;
    case Service::Discord:
        request.url = QUrl(secret);
        request.headers = {{"Content-Type", Json}};
        // No @everyone or role pings from a signal's text.
        request.body =
            compact({{QStringLiteral("content"), foldedText(events, count, dropped, maxLength)},
                     {QStringLiteral("allowed_mentions"),
                      QJsonObject{{QStringLiteral("parse"), QJsonArray()}}}});
        break;
    case Service::Ntfy: {
        request.url = QUrl(baseOf(config) % u'/' % config.topic);
        int priority = 0;
        QList<QByteArray> tags;
        // One message stands for several events, so it takes their highest priority and each tag
        // once. A Summary followed by a level 5 WhaleOrder gives priority 5 and the tags
        // "bar_chart,whale".
        for (qsizetype i = 0; i < count && i < events.size(); ++i) {
            priority = std::max(priority, ntfyPriority(events[i]));
            if (const QByteArray tag = ntfyTag(events[i].kind); !tags.contains(tag))
                tags << tag;
        }
        request.headers = {{"Content-Type", "text/plain; charset=utf-8"},
                           {"Title", "Tidewatch"},
                           {"Priority", QByteArray::number(priority)},
                           {"Tags", tags.join(',')}};
        if (!secret.isEmpty())
            request.headers.append({"Authorization", "Bearer " + secret.toLatin1()});
        request.body = foldedText(events, count, dropped, maxLength).toUtf8();
        break;
    }
    case Service::Webhook: {
        const AlertEvent& event = events.front();
        // A cascade's end has a kind of its own, so a receiver that sums
        // "liquidation" amounts does not count its first order twice.
        const bool cascade = event.kind == AlertKind::Liquidation && event.orders > 1;
        QJsonObject object{{QStringLiteral("kind"),
                            cascade ? QStringLiteral("liquidation_cascade") : kindName(event.kind)},
                           {QStringLiteral("time"), event.time.toUTC().toString(Qt::ISODate)},
                           {QStringLiteral("market"), event.market},
                           {QStringLiteral("side"), event.side},
                           {QStringLiteral("usd"), event.usd},
                           {QStringLiteral("level"), event.level},
                           {QStringLiteral("word"), event.word},
                           {QStringLiteral("text"), messageLine(event)}};
        if (cascade) {
            object.insert(QStringLiteral("orders"), qint64(event.orders));
            object.insert(QStringLiteral("span_ms"), qint64(event.spanMs));
        }
        // Sent only when events were dropped, so a receiver must take a missing field as 0.
        if (dropped > 0)
            object.insert(QStringLiteral("dropped"), dropped);
        request.url = QUrl(secret);
        request.headers = {{"Content-Type", Json}};
        request.body = compact(object);
        break;
    }
    }
    return request;
}

} // namespace tw::forwarding
