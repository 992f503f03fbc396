// SPDX-License-Identifier: GPL-3.0-or-later
// What each service is sent for each event, and what its answers mean:
// the pure parts of forwarding, without a network.

#include "DeliveryQueue.h"
#include "EventFilter.h"
#include "MessageText.h"
#include "ServiceAnswer.h"
#include "ServiceRequest.h"

#include <QTest>

using namespace tw;
using namespace tw::forwarding;

namespace {

// Fixed moment in UTC, so the expected texts can hold it as "12:00:05 UTC" and the webhook bodies
// as "2027-01-01T12:00:05Z". Changing it breaks those literals.
const QDateTime At = QDateTime(QDate(2027, 1, 1), QTime(12, 0, 5), Qt::UTC);
// Has the form destinationProblem() accepts for Telegram: requestOfEachService() needs it to pass,
// and unusableDestinations_data() uses it wherever something other than the token is at fault.
const QString Token = QStringLiteral("123456:ABCdefGHIjklMNOpqrSTUvwxYZ012345678");

// The braces fill AlertEvent by position, with the market before the side and the word before the
// text, so reordering its fields would silently mix up the strings. The market is empty by
// default, which gives the message line without "on ...".
AlertEvent whale(const QString& side, double usd, int level, const QString& market = {}) {
    return {AlertKind::WhaleOrder, At, market, side, usd, level, {}, {}};
}
// The amount is the sum of both sides, 1,250,000 + 300,000, but the message line shows neither it
// nor the side: it is built from the text and the word.
AlertEvent summary(const QString& word) {
    return {AlertKind::Summary,
            At,
            {},
            QStringLiteral("Buy"),
            1550000,
            0,
            word,
            QStringLiteral("Bulls $1,250,000 vs Bears $300,000")};
}
AlertEvent tvSignal(const QString& side, const QString& text) {
    return {AlertKind::Signal, At, {}, side, 0, 0, {}, text};
}
// The amount is a double so that rows can pass fractions of a dollar. The order count and span
// keep their defaults, which makes this a single liquidation.
AlertEvent liquidation(double usd) {
    return {AlertKind::Liquidation,
            At,
            QStringLiteral("XBTUSD"),
            QStringLiteral("Sell"),
            usd,
            0,
            {},
            {}};
}

// Same kind as a single liquidation: what differs is the side, "Long" where the single one has
// "Sell", plus the order count and the span in milliseconds. messageLine() and the webhook body
// both treat the two apart.
AlertEvent cascade(double usd, std::uint32_t orders, std::int64_t spanMs) {
    AlertEvent event = liquidation(usd);
    event.side = QStringLiteral("Long");
    event.orders = orders;
    event.spanMs = spanMs;
    return event;
}

// Sets the chat id and the topic whatever the service, so that one helper suits them all. The base
// address stays at its default, which the request rows expect to lead to the services' public
// hosts. The secret is not part of the config and is passed separately.
DestinationConfig destination(Service service) {
    DestinationConfig c;
    c.id = QStringLiteral("forward.1");
    c.service = service;
    c.chatId = QStringLiteral("-1001234567890");
    c.topic = QStringLiteral("whales_42");
    return c;
}

} // namespace

// Checks forwarding from event to answer: the line an event becomes, the HTTP request that carries
// it, the verdict on the reply, and the filter, folding, queue and rate rules around them. Where a
// slot has a partner ending in _data, Qt Test calls that first and then runs the slot once for
// each row, matching columns by name. Nothing is sent and no clock is read, since times are passed
// in as numbers. The slots share no state, so their order does not matter.
class TestForwardingMessages : public QObject {
    Q_OBJECT

private slots:
    void lineOfEachKind_data() {
        QTest::addColumn<AlertEvent>("event");
        QTest::addColumn<QString>("line");
        QTest::newRow("whale order") << whale("Buy", 1250000, 3, "XBTUSD")
                                     << "12:00:05 UTC Whale Buy $1,250,000 on XBTUSD, level 3";
        // Without a market the " on ..." part goes, while the level stays.
        QTest::newRow("whale order, one market")
            << whale("Sell", 100000, 1) << "12:00:05 UTC Whale Sell $100,000, level 1";
        QTest::newRow("summary") << summary("Bullish")
                                 << "12:00:05 UTC Whale window: Bulls $1,250,000 vs Bears "
                                    "$300,000, Bullish";
        // With an empty word its comma must go too, or the line would end in ", ".
        QTest::newRow("summary without a word")
            << summary("") << "12:00:05 UTC Whale window: Bulls $1,250,000 vs Bears $300,000";
        QTest::newRow("signal") << tvSignal("Long", "BTC breakout")
                                << "12:00:05 UTC TradingView LONG: BTC breakout";
        // The 40 cents are left out, as amounts are shown in whole dollars with thousands
        // separators.
        QTest::newRow("liquidation")
            << liquidation(2500000.4) << "12:00:05 UTC Liquidation Sell $2,500,000 on XBTUSD";
        // As the cascade's row reads, with the whole dollar total.
        QTest::newRow("liquidation cascade")
            << cascade(3200000, 14, 5200)
            << "12:00:05 UTC Longs liquidated: 14 orders, $3,200,000 in 6 s on XBTUSD";
        // A started second counts as a whole one: 400 ms reads "1 s" here and 5200 ms reads "6 s"
        // in the row above, so a short cascade does not claim to have taken no time.
        QTest::newRow("cascade within a second")
            << cascade(550000, 2, 400)
            << "12:00:05 UTC Longs liquidated: 2 orders, $550,000 in 1 s on XBTUSD";
        // A test event carries only its time; the wording after it is fixed.
        QTest::newRow("test") << AlertEvent{AlertKind::Test, At, {}, {}, 0, 0, {}, {}}
                              << "12:00:05 UTC Tidewatch test message: forwarding works";
    }
    void lineOfEachKind() {
        QFETCH(AlertEvent, event);
        QFETCH(QString, line);
        QCOMPARE(messageLine(event), line);
    }

    // The secret goes to a different place for each service: into the path for Telegram, into a
    // header for ntfy, and as the entire address for Discord and webhooks. Bodies are compared
    // byte for byte, so the JSON keys must come in the alphabetical order that QJsonObject writes.
    void requestOfEachService_data() {
        QTest::addColumn<int>("service");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("headers");
        QTest::addColumn<QByteArray>("body");
        const QByteArray line = "12:00:05 UTC Whale Buy $1,250,000 on XBTUSD, level 3";
        QTest::newRow("telegram") << int(Service::Telegram) << Token
                                  << "https://api.telegram.org/bot" + Token + "/sendMessage"
                                  << "Content-Type: application/json"
                                  << "{\"chat_id\":\"-1001234567890\",\"text\":\"" + line + "\"}";
        // The empty "parse" list tells Discord to ping nobody, even when the text contains
        // something like @everyone.
        QTest::newRow("discord") << int(Service::Discord)
                                 << "https://discord.com/api/webhooks/1/abc"
                                 << "https://discord.com/api/webhooks/1/abc"
                                 << "Content-Type: application/json"
                                 << "{\"allowed_mentions\":{\"parse\":[]},\"content\":\"" + line +
                                        "\"}";
        // ntfy takes the line itself as a plain text body, so title, priority and tags travel as
        // headers. With an empty token the Authorization header is left out altogether rather than
        // sent blank.
        QTest::newRow("ntfy without token")
            << int(Service::Ntfy) << ""
            << "https://ntfy.sh/whales_42"
            << "Content-Type: text/plain; charset=utf-8|Title: Tidewatch|Priority: 4|Tags: whale"
            << line;
        QTest::newRow("ntfy with token")
            << int(Service::Ntfy) << "tk_abc123"
            << "https://ntfy.sh/whales_42"
            << "Content-Type: text/plain; charset=utf-8|Title: Tidewatch|Priority: 4|Tags: "
               "whale|Authorization: Bearer tk_abc123"
            << line;
        // A webhook gets the event's fields as well as the finished line. The amount is a plain
        // JSON number, the time is ISO 8601 in UTC, and an empty word is still sent as "". A key
        // that goes missing or changes its type can break receivers.
        QTest::newRow("webhook")
            << int(Service::Webhook) << "https://example.org/hook?key=s3cret"
            << "https://example.org/hook?key=s3cret"
            << "Content-Type: application/json"
            << "{\"kind\":\"whale_order\",\"level\":3,\"market\":\"XBTUSD\",\"side\":\"Buy\","
               "\"text\":\"" +
                   line + "\",\"time\":\"2027-01-01T12:00:05Z\",\"usd\":1250000,\"word\":\"\"}";
    }
    void requestOfEachService() {
        QFETCH(int, service);
        QFETCH(QString, secret);
        const DestinationConfig config = destination(Service(service));
        // Shows first that the destination counts as usable, so these rows also prove that
        // destinationProblem() does not refuse valid settings. An empty string means no problem.
        QVERIFY(destinationProblem(config, secret).isEmpty());
        const HttpRequest request =
            buildRequest(config, secret, {whale("Buy", 1250000, 3, "XBTUSD")}, 1, 0);
        QStringList headers;
        // Flattens the headers to "Name: value" joined by "|", to fit one text column. This makes
        // their order part of the check.
        for (const auto& [name, value] : request.headers)
            headers << QString::fromLatin1(name + ": " + value);
        QTEST(request.url.toString(), "url");
        QTEST(headers.join(u'|'), "headers");
        QTEST(request.body, "body");
    }

    // A webhook tells a cascade's end apart, so the first order's
    // "liquidation" is not counted twice.
    void webhookCascade() {
        const HttpRequest request =
            buildRequest(destination(Service::Webhook), "https://example.org/hook",
                         {cascade(3200000, 14, 5200)}, 1, 0);
        // Besides its own kind, a cascade adds "orders" and "span_ms", which the whale order's
        // body lacks. The span is the exact 5200 ms here, while the text shows it as 6 s.
        QCOMPARE(request.body,
                 QByteArray("{\"kind\":\"liquidation_cascade\",\"level\":0,\"market\":\"XBTUSD\","
                            "\"orders\":14,\"side\":\"Long\",\"span_ms\":5200,\"text\":\"12:00:05 "
                            "UTC Longs liquidated: 14 orders, $3,200,000 in 6 s on XBTUSD\","
                            "\"time\":\"2027-01-01T12:00:05Z\",\"usd\":3200000,\"word\":\"\"}"));
    }

    // Each service names its reason differently: Telegram in "description", Discord in "message"
    // and ntfy in "error". The "Bad Request: " in front of Telegram's reason is removed, since the
    // status already says so. A body with no usable reason gives an empty string.
    void serviceReasons_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        QTest::newRow("telegram") << QByteArray("{\"ok\":false,\"description\":\"Bad Request: "
                                                "chat not found\"}")
                                  << "chat not found";
        QTest::newRow("discord") << QByteArray("{\"message\":\"Unknown Webhook\",\"code\":10015}")
                                 << "Unknown Webhook";
        QTest::newRow("ntfy") << QByteArray("{\"code\":40301,\"error\":\"forbidden\"}")
                              << "forbidden";
        QTest::newRow("not json") << QByteArray("<html>nope</html>") << QString();
        QTest::newRow("no reason") << QByteArray("{\"ok\":false}") << QString();
        // The JSON escapes decode to a line end and a bell character. Together with the two spaces
        // they shrink to a single space, which keeps the reason on one line.
        QTest::newRow("control characters")
            << QByteArray("{\"message\":\"bad\\n\\u0007  thing\"}") << "bad thing";
        // Long reasons are cut to 160 characters, the ellipsis included: 159 + 1.
        QTest::newRow("long") << "{\"message\":\"" + QByteArray(300, 'x') + "\"}"
                              << QString(159, u'x') + u'…';
    }
    void serviceReasons() {
        QFETCH(QByteArray, body);
        QTEST(serviceReason(body), "reason");
    }

    // The base address can be pointed elsewhere (tests, a self-hosted ntfy).
    void baseAddressOverride() {
        DestinationConfig config = destination(Service::Telegram);
        // Ends in a slash on purpose: the expected addresses have a single slash after the port,
        // so joining must not double it.
        config.baseUrl = QStringLiteral("https://localhost:8443/");
        QCOMPARE(buildRequest(config, Token, {summary("")}, 1, 0).url.toString(),
                 "https://localhost:8443/bot" + Token + "/sendMessage");
        config.service = Service::Ntfy;
        QCOMPARE(buildRequest(config, {}, {summary("")}, 1, 0).url.toString(),
                 QStringLiteral("https://localhost:8443/whales_42"));
    }

    // Each row expects the exact problem text. An empty base address is not a problem in itself,
    // as the Telegram rows that leave it empty get as far as the token check.
    void unusableDestinations_data() {
        QTest::addColumn<int>("service");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("chat");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("problem");
        const QString ok = Token;
        QTest::newRow("telegram over http")
            << int(Service::Telegram) << "http://api.telegram.org"
            << "1"
            << "" << ok << "the API address must start with https://";
        // The token becomes part of the URL path, where "../" would lead to another address, so
        // slashes and dots make it malformed.
        QTest::newRow("telegram token with a path") << int(Service::Telegram) << ""
                                                    << "1"
                                                    << ""
                                                    << "1:../../evil/AAAAAAAAAAAAAAAAAAAA"
                                                    << "the bot token is missing or malformed";
        QTest::newRow("telegram no token") << int(Service::Telegram) << ""
                                           << "1"
                                           << ""
                                           << ""
                                           << "the bot token is missing or malformed";
        QTest::newRow("telegram chat with a query")
            << int(Service::Telegram) << ""
            << "1?x=2"
            << "" << ok << "the chat id is missing or malformed";
        QTest::newRow("ntfy topic with a slash") << int(Service::Ntfy) << ""
                                                 << ""
                                                 << "a/../b"
                                                 << ""
                                                 << "the topic is missing or malformed";
        // The token is sent as a header value, and a line end inside it would begin a second
        // header.
        QTest::newRow("ntfy token with a line end") << int(Service::Ntfy) << ""
                                                    << ""
                                                    << "t"
                                                    << "tk\r\nX-Evil: 1"
                                                    << "the access token is malformed";
        QTest::newRow("discord over http") << int(Service::Discord) << ""
                                           << ""
                                           << ""
                                           << "http://discord.com/api/webhooks/1/a"
                                           << "the webhook address must start with https://";
        // The scheme is right here, but an address with a user name and password is refused too,
        // under the same message.
        QTest::newRow("webhook with a user") << int(Service::Webhook) << ""
                                             << ""
                                             << ""
                                             << "https://u:p@example.org/"
                                             << "the webhook address must start with https://";
    }
    void unusableDestinations() {
        QFETCH(int, service);
        DestinationConfig config = destination(Service(service));
        QFETCH(QString, base);
        config.baseUrl = base;
        QFETCH(QString, chat);
        QFETCH(QString, topic);
        // Overwrites the helper's valid chat id and topic even with empty values, so that the row
        // alone decides what is checked.
        config.chatId = chat;
        config.topic = topic;
        QFETCH(QString, secret);
        QTEST(destinationProblem(config, secret), "problem");
    }

    void answers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<int>("hintMs"); // -1: none
        QTest::addColumn<QString>("stop");
        // The enum values are stored as int to match the "verdict" column, which the test compares
        // after the same cast.
        const int delivered = int(Verdict::Delivered), retry = int(Verdict::Retry),
                  stop = int(Verdict::Stop);
        QTest::newRow("200") << 200 << QByteArray("OK") << QByteArray() << QByteArray() << delivered
                             << -1 << "";
        QTest::newRow("204 ntfy") << 204 << QByteArray("No Content") << QByteArray() << QByteArray()
                                  << delivered << -1 << "";
        // Telegram gives the wait in seconds inside "parameters": 3 becomes 3000 ms.
        QTest::newRow("429 telegram")
            << 429 << QByteArray("Too Many Requests") << QByteArray()
            << QByteArray("{\"ok\":false,\"error_code\":429,\"description\":\"Too Many Requests: "
                          "retry after 3\",\"parameters\":{\"retry_after\":3}}")
            << retry << 3000 << "";
        // The body wins over the header when both give a wait: 0.35 s becomes 350 ms, not the
        // header's 2000. Fractions must survive the conversion to milliseconds.
        QTest::newRow("429 discord body")
            << 429 << QByteArray("Too Many Requests") << QByteArray("2")
            << QByteArray("{\"message\":\"You are being rate "
                          "limited.\",\"retry_after\":0.35,\"global\":false}")
            << retry << 350 << "";
        // With no hint in the body the header counts, and the spaces around the number are
        // ignored.
        QTest::newRow("429 header only")
            << 429 << QByteArray() << QByteArray(" 7 ") << QByteArray() << retry << 7000 << "";
        QTest::newRow("429 no hint")
            << 429 << QByteArray() << QByteArray() << QByteArray("x") << retry << -1 << "";
        // 1e12 seconds would be 1e15 ms, far beyond a 32-bit int, so the hint is limited to
        // MaxRetryHintMs.
        QTest::newRow("429 huge hint") << 429 << QByteArray() << QByteArray("1e12") << QByteArray()
                                       << retry << MaxRetryHintMs << "";
        // A negative wait counts as no hint at all, not as permission to send again at once.
        QTest::newRow("429 negative hint")
            << 429 << QByteArray() << QByteArray("-5") << QByteArray() << retry << -1 << "";
        QTest::newRow("500") << 500 << QByteArray("Internal Server Error") << QByteArray()
                             << QByteArray() << retry << -1 << "";
        QTest::newRow("503") << 503 << QByteArray() << QByteArray() << QByteArray() << retry << -1
                             << "";
        // Status 0 stands for a request that got no HTTP answer. It is retried like a server
        // error.
        QTest::newRow("no answer")
            << 0 << QByteArray() << QByteArray() << QByteArray() << retry << -1 << "";
        // Together with 429, an exception among the 4xx rows: those two are retried, while 400,
        // 401, 403 and 404 stop.
        QTest::newRow("408") << 408 << QByteArray() << QByteArray() << QByteArray() << retry << -1
                             << "";
        QTest::newRow("401") << 401 << QByteArray("Unauthorized") << QByteArray()
                             << QByteArray("{\"ok\":false,\"error_code\":401}") << stop << -1
                             << "401 Unauthorized";
        // With no reason phrase in the answer, the standard one for the status is filled in.
        QTest::newRow("403 without reason")
            << 403 << QByteArray() << QByteArray() << QByteArray() << stop << -1 << "403 Forbidden";
        QTest::newRow("404") << 404 << QByteArray("Not Found") << QByteArray() << QByteArray()
                             << stop << -1 << "404 Not Found";
        QTest::newRow("400 chat not found") << 400 << QByteArray("Bad Request") << QByteArray()
                                            << QByteArray() << stop << -1 << "400 Bad Request";
        QTest::newRow("302 is not followed") << 302 << QByteArray("Found") << QByteArray()
                                             << QByteArray() << stop << -1 << "302 Found";
    }
    void answers() {
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, body);
        const AnswerVerdict v = judgeAnswer({status, reason, header, body});
        QTEST(int(v.verdict), "verdict");
        // Turns a missing hint into -1, so it stays distinct from a hint of 0, which means no
        // wait.
        QTEST(v.retryAfterMs.value_or(-1), "hintMs");
        QTEST(v.stopReason, "stop");
    }

    // Retry-After may name a date: counted from the answer's own Date.
    void retryAfterDate_data() {
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<int>("hintMs");
        QTest::newRow("5 s later") << QByteArray("Wed, 21 Oct 2015 07:28:05 GMT")
                                   << QByteArray("Wed, 21 Oct 2015 07:28:00 GMT") << 5000;
        // A date already past gives a hint of 0, unlike negative seconds, which give none.
        QTest::newRow("already past") << QByteArray("Wed, 21 Oct 2015 07:27:00 GMT")
                                      << QByteArray("Wed, 21 Oct 2015 07:28:00 GMT") << 0;
        // One day is 86,400,000 ms, which is above the limit, so dates are capped just as seconds
        // are.
        QTest::newRow("a day later")
            << QByteArray("Thu, 22 Oct 2015 07:28:00 GMT")
            << QByteArray("Wed, 21 Oct 2015 07:28:00 GMT") << MaxRetryHintMs;
        QTest::newRow("seconds as before") << QByteArray("12") << QByteArray() << 12000;
    }
    void retryAfterDate() {
        QFETCH(QByteArray, retryAfter);
        QFETCH(QByteArray, date);
        // The empty JSON object holds no wait, so the result can only come from the header.
        const AnswerVerdict v = judgeAnswer({429, "Too Many Requests", retryAfter, "{}", date});
        QCOMPARE(v.verdict, Verdict::Retry);
        QTEST(v.retryAfterMs.value_or(-1), "hintMs");
    }

    void backoffGrowsToFiveMinutes() {
        QList<int> delays;
        for (int failures = 1; failures <= 12; ++failures)
            delays << backoffMs(failures);
        // The wait doubles from one second with each failure in a row: the ninth gives 256,000 ms,
        // and the tenth would give 512,000 but is held at 300,000.
        QCOMPARE(delays, (QList<int>{1000, 2000, 4000, 8000, 16000, 32000, 64000, 128000, 256000,
                                     300000, 300000, 300000}));
        // Doubling 999 times would overflow any integer, so the limit has to hold however many
        // failures there are.
        QCOMPARE(backoffMs(1000), 300000);
    }

    void filters_data() {
        QTest::addColumn<AlertEvent>("event");
        QTest::addColumn<bool>("defaults");
        QTest::addColumn<bool>("strict"); // level 3 up, no summaries or signals, liquidations 1M up
        // The amount is just one dollar in the whale rows, which shows that the level decides and
        // not the size.
        QTest::newRow("whale level 1") << whale("Buy", 1, 1) << true << false;
        QTest::newRow("whale level 2") << whale("Buy", 1, 2) << true << false;
        QTest::newRow("whale level 3") << whale("Buy", 1, 3) << true << true;
        QTest::newRow("whale level 5") << whale("Buy", 1, 5) << true << true;
        QTest::newRow("summary") << summary("Bearish") << true << false;
        QTest::newRow("signal") << tvSignal("Short", "x") << true << false;
        // Refused by both filters for different reasons: the default one lets no liquidations
        // through, as the next row confirms, and the strict one asks for at least 1,000,000. That
        // bound is inclusive, so exactly 1,000,000 passes.
        QTest::newRow("liquidation below") << liquidation(999999) << false << false;
        QTest::newRow("liquidation at") << liquidation(1000000) << false << true;
        // An event with nothing but default values passes even the strict filter, so a test
        // message can reach any destination set up here.
        QTest::newRow("test") << AlertEvent{} << true << true;
    }
    void filters() {
        QFETCH(AlertEvent, event);
        QTEST(filterPasses(DestinationFilter{}, event), "defaults");
        // Filled by position: the lowest whale level, the two switches for summaries and signals,
        // the switch for liquidations and their lowest amount.
        const DestinationFilter strict{3, false, false, true, 1000000};
        QTEST(filterPasses(strict, event), "strict");
    }

    // Folded messages keep every event that fits and say what was lost.
    void folding() {
        QList<AlertEvent> events;
        // i % 9 runs from 0 to 8, so the amounts stay between $100,000 and $100,008 and each line
        // has 40 characters. The size checks below rely on equal lengths.
        for (int i = 1; i <= 100; ++i)
            events << whale("Buy", 100000.0 + i % 9, 1); // lines of one length
        const int lineLength = int(messageLine(events[0]).size());
        // Ten lines need nine line ends between them, 10 * 40 + 9 = 409 characters. With one
        // character less only nine fit.
        QCOMPARE(eventsThatFit(events, 0, 10 * lineLength + 9), 10);
        QCOMPARE(eventsThatFit(events, 0, 10 * lineLength + 8), 9);
        QCOMPARE(eventsThatFit(events.first(3), 0, 4096), 3);
        QCOMPARE(eventsThatFit({}, 0, 4096), 0);
        // Even a limit below one line yields one event, and foldedText() then cuts the line to
        // that limit. A result of 0 would leave the same event waiting for ever.
        QCOMPARE(eventsThatFit(events, 0, 5), 1); // cut, never stuck
        QCOMPARE(foldedText(events, 1, 0, 5).size(), 5);

        // The note about dropped events comes first, followed by the events from oldest to newest.
        const QString text = foldedText(events, 2, 3, 4096);
        QCOMPARE(text, "(3 older events dropped)\n" + messageLine(events[0]) + '\n' +
                           messageLine(events[1]));
        QCOMPARE(droppedLine(1), QStringLiteral("(1 older event dropped)"));

        DestinationConfig webhook = destination(Service::Webhook);
        // A webhook body holds the fields of a single event, so events are not folded for it.
        QCOMPARE(eventsPerRequest(webhook, events, 0), 1);
        DestinationConfig discord = destination(Service::Discord);
        const qsizetype inDiscord = eventsPerRequest(discord, events, 0);
        // All 100 lines would take 4099 characters, more than the 2000 allowed for Discord, so the
        // count must lie in between, and the text built from it must keep to the limit.
        QVERIFY(inDiscord > 1 && inDiscord < 100);
        QVERIFY(foldedText(events, inDiscord, 0, 2000).size() <= 2000);
    }

    void queueDropsOldestAndCounts() {
        DeliveryQueue queue(3);
        // With room for three, pushing 1 to 5 drops 1 and 2 and leaves 3, 4 and 5. The amount
        // serves as each event's number.
        for (int i = 1; i <= 5; ++i)
            queue.push(whale("Buy", i, 1));
        QCOMPARE(queue.size(), 3);
        QCOMPARE(queue.dropped(), 2);
        QCOMPARE(queue.events().front().usd, 3.0);

        // Takes 3 and 4 and leaves 5, so 6 and 7 fit without a loss.
        QList<AlertEvent> sent = queue.take(2);
        queue.push(whale("Buy", 6, 1));
        queue.push(whale("Buy", 7, 1));
        QCOMPARE(queue.dropped(), 2); // room while two are on the way
        queue.putBack(sent);          // they did not arrive: oldest go again
        // Putting 3 and 4 back in front makes 3, 4, 5, 6, 7, two too many. The oldest go, which
        // are the very two that came back, leaving 5, 6, 7 and raising the count from 2 to 4.
        QCOMPARE(queue.size(), 3);
        QCOMPARE(queue.dropped(), 4);
        QCOMPARE(queue.events().front().usd, 5.0);
        queue.reported(2); // a delivered message told of the first two
        QCOMPARE(queue.dropped(), 2);
        // reported() lowers only the count still to be told, 4 - 2 = 2; the total keeps every
        // loss.
        QCOMPARE(queue.droppedTotal(), 4);
    }

    void rateWindow() {
        // Allows five sends in any 2000 ms. waitMs() only asks, and a send counts once sent()
        // records it.
        RateWindow discord(5, 2000);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(discord.waitMs(i * 10), 0);
            discord.sent(i * 10);
        }
        // The five sends were at 0, 10, 20, 30 and 40 ms. The next must wait until the first is
        // 2000 ms old: 2000 - 50 = 1950. At 2000 that one no longer counts, though the other four
        // still do.
        QCOMPARE(discord.waitMs(50), 1950);
        QCOMPARE(discord.waitMs(2000), 0);
        RateWindow telegram(1, 1000);
        telegram.sent(100);
        QCOMPARE(telegram.waitMs(100), 1000);
        // The edge is exact: a send at 100 blocks up to 1099, and 1100 is free again.
        QCOMPARE(telegram.waitMs(1099), 1);
        QCOMPARE(telegram.waitMs(1100), 0);
    }
};

// Runs without a QCoreApplication, so a test that needs an event loop, such as one using real
// network calls or timers, cannot go here. The .moc include below is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_APPLESS_MAIN(TestForwardingMessages)
#include "tst_forwarding_messages.moc"
