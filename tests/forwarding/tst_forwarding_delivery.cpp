// SPDX-License-Identifier: GPL-3.0-or-later
// Delivery against loopback HTTPS stand-ins that answer as the services
// document: the request on the wire, retries and their timing (read from the
// wait timer, never slept), stopping, folding under the rate, overflow.

#include "Forwarder.h"
#include "MessageText.h"
#include "ServiceStandIn.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace tw;
using namespace tw::forwarding;
using tw::test::StandInAnswer;

namespace {

// Has to pass the token check: sendTestRefusesAnUnusableDestination shows a malformed token
// refused before any request. The expected Telegram path is built from this same constant, and
// other tests check that it never shows up in a row or an answer.
const QString Token = QStringLiteral("123456:ABCdefGHIjklMNOpqrSTUvwxYZ012345678");
// Fixed and in UTC, so the expected texts can spell out 12:00:05 whatever the machine's time zone.
// It is the event's own time and has nothing to do with now_, the clock that waits are measured
// on.
const QDateTime At = QDateTime(QDate(2027, 1, 1), QTime(12, 0, 5), Qt::UTC);

// The amount is what tells events apart later: whale(200000) is found in a message as "$200,000".
// So events of one test need different amounts, or a check could not say which of them arrived.
AlertEvent whale(double usd, int level = 1) {
    return {AlertKind::WhaleOrder,
            At,
            QStringLiteral("XBTUSD"),
            QStringLiteral("Buy"),
            usd,
            level,
            {},
            {}};
}

// Decoding the JSON turns the escaped line breaks of the body into real ones, so callers can count
// or split lines. A body that is not a JSON object gives an empty string, which fails the caller's
// check instead of crashing.
QString telegramText(const tw::test::StandInRequest& request) {
    return QJsonDocument::fromJson(request.body).object().value("text").toString();
}

} // namespace

class TestForwardingDelivery : public QObject {
    Q_OBJECT

    tw::test::TestCertificates certs_;
    // Empty until initTestCase() has made the certificate; standIn() dereferences it without a
    // check, so a failure there must end the run first.
    std::optional<tw::test::ServerIdentity> identity_;
    // Shared by most tests, so open connections and TLS sessions can carry over from one to the
    // next. Tests whose result depends on the handshake being judged afresh make a manager of
    // their own.
    QNetworkAccessManager network_;
    DeliverySettings settings_;
    // Milliseconds on the destination's clock. It moves only where a test adds to it, so time
    // stands still while answers travel, and waits can be compared exactly.
    qint64 now_ = 0;
    QStringList rows_;

    // Made anew for each test, so the script, the recorded requests and the counters start from
    // nothing. Callers declare it before the destination, which is therefore destroyed first.
    std::unique_ptr<tw::test::ServiceStandIn> standIn() {
        auto s = std::make_unique<tw::test::ServiceStandIn>(*identity_);
        // QVERIFY returns without a value and cannot be used in a function that returns one, hence
        // qFatal, which ends the whole run.
        if (!s->listening())
            qFatal("stand-in does not listen");
        return s;
    }

    DestinationConfig config(Service service, const tw::test::ServiceStandIn& s) const {
        DestinationConfig c;
        c.id = QStringLiteral("forward.1");
        c.service = service;
        c.baseUrl = s.baseUrl();
        c.chatId = QStringLiteral("42");
        c.topic = QStringLiteral("whales");
        return c;
    }

    // Both callbacks capture this and write to or read from its members, so the destination must
    // not outlive the test object. Tests needing other settings, another network manager or the
    // real clock build theirs by hand.
    std::unique_ptr<Destination> destination(const DestinationConfig& c, const QString& secret) {
        auto d = std::make_unique<Destination>(c, network_, settings_);
        d->setClock([this] { return now_; });
        d->onReport([this](const QString& row) { rows_ << row; });
        // Comes last because events wait while there is no secret, as overflowIsCountedAndReported
        // shows; by the time anything can be sent, the clock and the row callback are in place.
        d->setSecret(secret);
        return d;
    }

    // The next attempt, as the wait timer would run it once its time is up.
    void runWait(Destination& d, int expectedMs) {
        QTRY_VERIFY(d.waitTimer()->isActive());
        QCOMPARE(d.waitTimer()->interval(), expectedMs);
        // The clock must move before the attempt. An attempt ahead of its time sends nothing and
        // only sets the timer for the rest, as retryNeverBeforeTheHint checks.
        now_ += expectedMs;
        d.attemptNow();
    }

private slots:
    void initTestCase() {
        QVERIFY2(certs_.ok(), qPrintable(certs_.error()));
        identity_ = certs_.server("localhost", "localhost", "DNS:localhost");
        QVERIFY(identity_);
        ForwardingConfig fc;
        fc.caFile = certs_.caFile();
        fc.timeoutMs = 300;
        settings_ = deliverySettingsFor(fc);
    }
    // Qt Test runs this before each data row, not just each function, so an empty rows_ at the end
    // of a test speaks for that row alone. Setting the clock back is harmless since each row makes
    // its own destination.
    void init() {
        now_ = 100000;
        rows_.clear();
    }

    void requestOnTheWire_data() {
        QTest::addColumn<int>("service");
        QTest::addColumn<QString>("secret"); // "@" stands for the stand-in's address
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("extraHeader");
        QTest::addColumn<QByteArray>("body");
        // Shared by the four rows: the message line is the same for each service and only its
        // wrapping differs.
        const QByteArray line = "12:00:05 UTC Whale Buy $2,000,000 on XBTUSD, level 4";
        QTest::newRow("telegram") << int(Service::Telegram) << Token
                                  << ("/bot" + Token.toLatin1() + "/sendMessage")
                                  << QByteArray("application/json") << QByteArray()
                                  << "{\"chat_id\":\"42\",\"text\":\"" + line + "\"}";
        // Bodies are compared byte for byte, so spacing and key order count; the keys are expected
        // in alphabetical order. The empty parse list tells Discord to ping nobody, whatever the
        // text contains.
        QTest::newRow("discord") << int(Service::Discord) << "@/api/webhooks/1/tok"
                                 << QByteArray("/api/webhooks/1/tok")
                                 << QByteArray("application/json") << QByteArray()
                                 << "{\"allowed_mentions\":{\"parse\":[]},\"content\":\"" + line +
                                        "\"}";
        QTest::newRow("ntfy") << int(Service::Ntfy) << "tk_secret" << QByteArray("/whales")
                              << QByteArray("text/plain; charset=utf-8")
                              << QByteArray("authorization: Bearer tk_secret") << line;
        QTest::newRow("webhook") << int(Service::Webhook) << "@/hook" << QByteArray("/hook")
                                 << QByteArray("application/json") << QByteArray()
                                 << "{\"kind\":\"whale_order\",\"level\":4,\"market\":\"XBTUSD\","
                                    "\"side\":\"Buy\",\"text\":\"" +
                                        line +
                                        "\",\"time\":\"2027-01-01T12:00:05Z\",\"usd\":2000000,"
                                        "\"word\":\"\"}";
    }
    void requestOnTheWire() {
        QFETCH(int, service);
        QFETCH(QString, secret);
        auto s = standIn();
        secret.replace("@", s->baseUrl());
        auto d = destination(config(Service(service), *s), secret);
        d->enqueue(whale(2000000, 4));
        // Arrival and delivery are two steps: the request is recorded first, and pending() falls
        // to 0 only after the 200 has come back and been handled.
        QTRY_COMPARE(s->requests.size(), 1);
        QTRY_COMPARE(d->pending(), 0);
        const auto& r = s->requests[0];
        QCOMPARE(r.method, QByteArray("POST"));
        QTEST(r.path, "path");
        QTEST(r.header("content-type"), "contentType");
        QTEST(r.body, "body");
        QFETCH(QByteArray, extraHeader);
        if (!extraHeader.isEmpty()) {
            // Splits "name: value" and skips the colon and the space. For "authorization: Bearer
            // ..." the colon is at 13, so the value starts at 15.
            const auto colon = extraHeader.indexOf(':');
            QCOMPARE(r.header(extraHeader.left(colon)), extraHeader.mid(colon + 2));
        }
        if (Service(service) == Service::Ntfy) {
            QCOMPARE(r.header("title"), QByteArray("Tidewatch"));
            QCOMPARE(r.header("priority"), QByteArray("4"));
            QCOMPARE(r.header("tags"), QByteArray("whale"));
        }
        QVERIFY(rows_.isEmpty());
    }

    // A 429 is retried after exactly the service's hint; meanwhile queued
    // events ride along in the retried message.
    void rateLimitedAnswerWaitsForItsHint_data() {
        QTest::addColumn<int>("service");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("waitMs");
        // Telegram nests its hint under "parameters" and gives it in seconds: 5 becomes 5000 ms.
        QTest::newRow("telegram retry_after")
            << int(Service::Telegram)
            << QByteArray("{\"ok\":false,\"error_code\":429,\"description\":\"Too Many Requests: "
                          "retry after 5\",\"parameters\":{\"retry_after\":5}}")
            << QByteArray() << 5000;
        // The body says 1.25 s and the header 2 s. The expected 1250 ms shows that the body's hint
        // wins and that its fraction is kept.
        QTest::newRow("discord retry_after")
            << int(Service::Discord)
            << QByteArray("{\"message\":\"You are being rate limited.\",\"retry_after\":1.25,"
                          "\"global\":false}")
            << QByteArray("2") << 1250;
        // With no hint in the body the header's 3 seconds count.
        QTest::newRow("Retry-After header")
            << int(Service::Discord) << QByteArray("{}") << QByteArray("3") << 3000;
    }
    void rateLimitedAnswerWaitsForItsHint() {
        QFETCH(int, service);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, header);
        QFETCH(int, waitMs);
        auto s = standIn();
        StandInAnswer limited{429, "Too Many Requests", body, {}, 0, false};
        if (!header.isEmpty())
            limited.headers = {{"Retry-After", header}};
        s->script = {limited, StandInAnswer{}};
        const QString secret = Service(service) == Service::Telegram
                                   ? Token
                                   : s->baseUrl() + QStringLiteral("/api/webhooks/9/x");
        auto d = destination(config(Service(service), *s), secret);
        d->enqueue(whale(100000));
        QTRY_COMPARE(s->requests.size(), 1);
        QTRY_VERIFY(d->waitTimer()->isActive());
        // Queued while the wait is running. It must neither send at once nor cut the wait short,
        // but join the first event in the second request.
        d->enqueue(whale(200000));
        runWait(*d, waitMs);
        QTRY_COMPARE(s->requests.size(), 2);
        QTRY_COMPARE(d->pending(), 0);
        // The raw body is searched because the two services carry the text under different keys.
        const QByteArray retried = s->requests[1].body;
        QVERIFY(retried.contains("$100,000") && retried.contains("$200,000"));
        QVERIFY(rows_.isEmpty());
    }

    // 5xx answers back off 1 s, 2 s, 4 s, 8 s; nothing is lost when the
    // service recovers, and what came meanwhile rides along.
    void serverErrorsBackOffAndLoseNothing() {
        auto s = standIn();
        // Four failures, then success. The statuses and bodies differ on purpose of the check: the
        // wait must depend on the count of failures, not on which 5xx came or whether it had a
        // body.
        s->script = {StandInAnswer{500, "Internal Server Error", "{}", {}, 0, false},
                     StandInAnswer{503, "Service Unavailable", "", {}, 0, false},
                     StandInAnswer{502, "Bad Gateway", "", {}, 0, false},
                     StandInAnswer{500, "Internal Server Error", "", {}, 0, false},
                     StandInAnswer{}};
        auto d = destination(config(Service::Telegram, *s), Token);
        d->enqueue(whale(100000));
        QTRY_COMPARE(s->requests.size(), 1);
        // The first event is still unconfirmed here, so the queue now holds both, and the retry is
        // built from the whole queue rather than resent as it was.
        d->enqueue(whale(200000));
        runWait(*d, 1000);
        QTRY_COMPARE(s->requests.size(), 2);
        d->enqueue(whale(300000));
        runWait(*d, 2000);
        QTRY_COMPARE(s->requests.size(), 3);
        runWait(*d, 4000);
        QTRY_COMPARE(s->requests.size(), 4);
        QTRY_COMPARE(d->failures(), 4);
        runWait(*d, 8000);
        QTRY_COMPARE(s->requests.size(), 5);
        QTRY_COMPARE(d->pending(), 0);
        // One success clears the count, so the next trouble would start again from the 1 s wait.
        QCOMPARE(d->failures(), 0);
        const QString delivered = telegramText(s->requests[4]);
        // Two line breaks mean exactly three lines: with the three amounts found below, each event
        // came once, although the first was sent five times.
        QCOMPARE(delivered.count('\n'), 2);
        for (const char* usd : {"$100,000", "$200,000", "$300,000"})
            QVERIFY2(delivered.contains(usd), usd);
        QVERIFY(rows_.isEmpty());
    }

    // No answer at all counts as a network error: retried after a second.
    void missingAnswersAreRetried_data() {
        QTest::addColumn<bool>("drop");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("dropped connection") << true << 0;
        QTest::newRow("slower than the timeout") << false << 1000;
    }
    void missingAnswersAreRetried() {
        QFETCH(bool, drop);
        QFETCH(int, delayMs);
        auto s = standIn();
        // The network layer may itself send once more on a closed kept-open
        // connection; the later answers are the recovered service.
        const StandInAnswer failing{200, "OK", "{}", {}, delayMs, drop};
        // The plain 200 is the seventh answer. The first send and the runWait() below use up two,
        // and the loop's five attempts reach exactly the seventh. If the network layer sends extra
        // requests, it is reached sooner.
        s->script = QList<StandInAnswer>(6, failing) << StandInAnswer{};
        auto d = destination(config(Service::Telegram, *s), Token);
        d->enqueue(whale(100000));
        QTRY_COMPARE(d->failures(), 1);
        d->enqueue(whale(200000));
        runWait(*d, 1000);
        // How many attempts are needed depends on those extra sends, so each wait is worked out
        // from the failure count at that moment. failures() is read only once the timer runs, that
        // is, after the last failure has been counted.
        for (int attempt = 0; attempt < 5 && d->pending() > 0; ++attempt) {
            QTRY_VERIFY(d->pending() == 0 || d->waitTimer()->isActive());
            if (d->pending() > 0)
                runWait(*d, backoffMs(d->failures()));
        }
        QTRY_COMPARE(d->pending(), 0);
        // The last request, not a fixed index, is the one that succeeded, again because extra
        // sends shift the numbering.
        const QString delivered = telegramText(s->requests.back());
        QVERIFY(delivered.contains("$100,000") && delivered.contains("$200,000"));
        QVERIFY(rows_.isEmpty());
    }

    // One row names the destination, the service's reason and what to do.
    void unhealableAnswerStopsWithOneRow_data() {
        QTest::addColumn<int>("service");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("row");
        const QString again = QStringLiteral("then \"Save & Go Back\" starts it again.");
        // The description repeats the status text before its colon. The row must say "Bad Request"
        // once and quote only what follows, "chat not found".
        QTest::newRow("telegram 400 chat not found")
            << int(Service::Telegram) << 400 << QByteArray("Bad Request")
            << QByteArray("{\"ok\":false,\"error_code\":400,\"description\":\"Bad Request: chat "
                          "not found\"}")
            << "Forwarding to Telegram chat 42 stopped: 400 Bad Request, \"chat not found\". Check "
               "the chat id on the Forwarding page (the bot must be in that chat), " +
                   again;
        // Here the description is nothing but the status text, so the row quotes no reason at all.
        QTest::newRow("telegram 401")
            << int(Service::Telegram) << 401 << QByteArray("Unauthorized")
            << QByteArray("{\"ok\":false,\"error_code\":401,\"description\":\"Unauthorized\"}")
            << "Forwarding to Telegram chat 42 stopped: 401 Unauthorized. Paste the bot token "
               "@BotFather gave on the Forwarding page, " +
                   again;
        QTest::newRow("telegram 403 blocked")
            << int(Service::Telegram) << 403 << QByteArray("Forbidden")
            << QByteArray("{\"ok\":false,\"error_code\":403,\"description\":\"Forbidden: bot was "
                          "blocked by the user\"}")
            << "Forwarding to Telegram chat 42 stopped: 403 Forbidden, \"bot was blocked by the "
               "user\". Add the bot to the chat again (or unblock it), " +
                   again;
        QTest::newRow("discord 404 unknown webhook")
            << int(Service::Discord) << 404 << QByteArray("Not Found")
            << QByteArray("{\"message\": \"Unknown Webhook\", \"code\": 10015}")
            << "Forwarding to Discord forward.1 stopped: 404 Not Found, \"Unknown Webhook\". The "
               "webhook may have been deleted: paste the channel's webhook URL on the Forwarding "
               "page, " +
                   again;
        // "forbidden" differs from the status text only in case and is left out as a repetition
        // too.
        QTest::newRow("ntfy 403")
            << int(Service::Ntfy) << 403 << QByteArray("Forbidden")
            << QByteArray("{\"code\":40301,\"http\":403,\"error\":\"forbidden\",\"link\":\"https://"
                          "ntfy.sh/docs/publish/#authentication\"}")
            << "Forwarding to ntfy topic whales stopped: 403 Forbidden. Check the access token "
               "and that it may publish to the topic, " +
                   again;
        // The body is not JSON: the row falls back to the status alone and does not show the raw
        // text.
        QTest::newRow("webhook 400 without a reason")
            << int(Service::Webhook) << 400 << QByteArray("Bad Request") << QByteArray("nope")
            << "Forwarding to Webhook forward.1 stopped: 400 Bad Request. Check this destination "
               "on the Forwarding page, " +
                   again;
        // A receiver that echoes its own address must not show the secret.
        QTest::newRow("webhook 422 quoting the address")
            << int(Service::Webhook) << 422 << QByteArray("Unprocessable Entity")
            << QByteArray("{\"error\":\"bad payload for @/hook\"}")
            << "Forwarding to Webhook forward.1 stopped: 422 Unprocessable Entity, \"bad payload "
               "for …\". Check this destination on the Forwarding page, " +
                   again;
    }
    void unhealableAnswerStopsWithOneRow() {
        QFETCH(int, service);
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        QFETCH(QByteArray, body);
        auto s = standIn();
        const QString secret = Service(service) == Service::Telegram ? Token
                               : Service(service) == Service::Ntfy
                                   ? QString()
                                   : s->baseUrl() + QStringLiteral("/hook");
        // Changes only the row whose body contains the placeholder. For a webhook the whole
        // address is the secret, so the echoed text now holds the very string that the row must
        // replace by "…".
        body.replace("@/hook", secret.toUtf8());
        s->script = {StandInAnswer{status, reason, body, {}, 0, false}};
        auto d = destination(config(Service(service), *s), secret);
        d->enqueue(whale(100000));
        QTRY_VERIFY(d->isStopped());
        // An event after the stop must not start sending again. That nothing happens cannot be
        // polled for, so the loop runs for 50 ms to give a wrong request time to arrive.
        d->enqueue(whale(200000));
        QTest::qWait(50);
        QCOMPARE(s->requests.size(), 1);
        QVERIFY(!d->waitTimer()->isActive());
        QFETCH(QString, row);
        // Compares the whole list, so a second row, such as one for the later event, fails as
        // well.
        QCOMPARE(rows_, QStringList{row});
    }

    // A 1 GB answer is read no further than 64 KB: the rest is aborted and
    // the status still counts.
    void largeAnswerIsCut_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("200 with 1 GB") << 200 << true;
        QTest::newRow("400 with 1 GB") << 400 << false;
    }
    void largeAnswerIsCut() {
        QFETCH(int, status);
        QFETCH(bool, delivered);
        auto s = standIn();
        StandInAnswer huge{status, status == 200 ? "OK" : "Bad Request", {}, {}, 0, false};
        huge.streamBytes = qint64(1) << 30;
        s->script = {huge};
        ForwardingConfig fc;
        fc.caFile = certs_.caFile();
        fc.timeoutMs = 60000; // the cut, not the time, ends it
        const DeliverySettings patient = deliverySettingsFor(fc);
        // Built by hand because destination() uses settings_, whose 300 ms could end the answer
        // before the size limit does.
        Destination d(config(Service::Telegram, *s), network_, patient);
        d.setClock([this] { return now_; });
        d.onReport([this](const QString& row) { rows_ << row; });
        d.setSecret(Token);
        d.enqueue(whale(100000));
        QTRY_VERIFY(d.pending() == 0 || d.isStopped());
        QCOMPARE(d.isStopped(), !delivered);
        // Cutting the answer is not a network error. If it counted as one, a message already
        // accepted with 200 would be sent again.
        QCOMPARE(d.failures(), 0);
        QTRY_COMPARE(s->closedByClient, 1);
        // A few socket buffers' worth went out, never the gigabyte.
        QVERIFY2(s->bytesSent < 16 * 1024 * 1024, QByteArray::number(s->bytesSent).constData());
        QCOMPARE(s->requests.size(), 1);
    }

    // The time is the request's in all: a trickle does not renew it. A
    // status that came counts; no status is a missing answer, tried again.
    void tricklingAnswerTimesOut_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("bodyOnly");
        QTest::newRow("body trickles after 200") << QByteArray(4000, 'x') << true;
        QTest::newRow("status line trickles") << QByteArray(4000, 'x') << false;
    }
    void tricklingAnswerTimesOut() {
        QFETCH(QByteArray, body);
        QFETCH(bool, bodyOnly);
        auto s = standIn();
        StandInAnswer slow{200, "OK", body, {}, 0, false};
        // The status line with its line end is 17 bytes, which at this pace takes 340 ms, longer
        // than the 300 ms allowed. A faster trickle would let the status through and turn the
        // second row into the first.
        slow.trickleMs = 20; // 50 bytes a second: over a minute for the whole answer
        slow.trickleBodyOnly = bodyOnly;
        s->script = {slow, StandInAnswer{}};
        auto d = destination(config(Service::Telegram, *s), Token); // 300 ms in all
        d->enqueue(whale(100000));
        if (bodyOnly) {
            QTRY_COMPARE(d->pending(), 0); // the 200 counts
            QCOMPARE(d->failures(), 0);
        } else {
            QTRY_COMPARE(d->failures(), 1);
            // Without a status nobody knows whether the message was taken, so it stays queued for
            // another try.
            QCOMPARE(d->pending(), 1);
        }
        QVERIFY(s->bytesSent < body.size()); // it was still trickling
        QTRY_COMPARE(s->closedByClient, 1);
        QVERIFY(rows_.isEmpty());
    }

    // A refused certificate is said once, naming the destination and why;
    // its events wait and are tried again.
    void refusedCertificateSaysWhy_data() {
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("why");
        QTest::newRow("wrong host") << "wronghost"
                                    << "the server's certificate is for another host name";
        QTest::newRow("self-signed") << "selfsigned"
                                     << "the server's certificate is self-signed";
        QTest::newRow("unknown CA")
            << "unknownca"
            << "the server's certificate comes from an authority this computer does not trust";
        QTest::newRow("expired") << "expired"
                                 << "the server's certificate has expired";
    }
    void refusedCertificateSaysWhy() {
        QFETCH(QString, identity);
        // Each case departs from the good identity in one respect: the host name, an authority's
        // own certificate used as the server's, another signer, or a lifetime of -1. The client
        // should then have just one reason to name.
        std::optional<tw::test::ServerIdentity> id;
        if (identity == u"wronghost")
            id = certs_.server("wronghost", "otherhost", "DNS:otherhost");
        else if (identity == u"selfsigned")
            id = certs_.authority("otherca");
        else if (identity == u"unknownca")
            id = certs_.server("unknownca", "localhost", "DNS:localhost", 30, "otherca");
        else
            id = certs_.server("expired", "localhost", "DNS:localhost", -1);
        QVERIFY(id);
        // Not made by standIn(), which presents the good certificate.
        tw::test::ServiceStandIn s(*id);
        QVERIFY(s.listening());
        QNetworkAccessManager network; // no TLS session kept from other cases
        Destination d(config(Service::Telegram, s), network, settings_);
        d.setClock([this] { return now_; });
        d.onReport([this](const QString& row) { rows_ << row; });
        d.setSecret(Token);
        d.enqueue(whale(100000));
        QTRY_COMPARE(d.failures(), 1);
        // A refused certificate is retried with the usual back-off. The second failure is needed
        // for the check below, that the row is not repeated.
        runWait(d, 1000);
        QTRY_COMPARE(d.failures(), 2);
        QFETCH(QString, why);
        QCOMPARE(rows_, QStringList{u"Forwarding to Telegram chat 42 cannot connect: " % why %
                                    u". Check the address on the Forwarding page; a server with "
                                    u"its own authority needs that authority's certificate in "
                                    u"[forwarding] cafile. Events wait and are tried again."});
        QCOMPARE(d.pending(), 1);
        QVERIFY(s.requests.isEmpty());
        QVERIFY(!rows_.front().contains(Token));
    }

    // A hint's time is kept to the millisecond: an attempt before it only
    // waits on, on a precise timer. Read from the destination's own clock.
    void retryNeverBeforeTheHint_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("waitMs");
        QTest::newRow("telegram 5 s")
            << QByteArray("{\"ok\":false,\"error_code\":429,\"parameters\":{\"retry_after\":5}}")
            << QByteArray() << 5000;
        QTest::newRow("Retry-After 2") << QByteArray("{}") << QByteArray("2") << 2000;
    }
    void retryNeverBeforeTheHint() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, header);
        QFETCH(int, waitMs);
        auto s = standIn();
        StandInAnswer limited{429, "Too Many Requests", body, {}, 0, false};
        if (!header.isEmpty())
            limited.headers = {{"Retry-After", header}};
        s->script = {limited, StandInAnswer{}};
        auto d = destination(config(Service::Telegram, *s), Token);
        d->enqueue(whale(100000));
        QTRY_COMPARE(d->failures(), 1);
        QTRY_VERIFY(d->waitTimer()->isActive());
        // Qt's coarse timers may fire up to 5 % off, which for a 5 s hint could be 250 ms early.
        QCOMPARE(d->waitTimer()->timerType(), Qt::PreciseTimer);
        QCOMPARE(d->waitTimer()->interval(), waitMs);
        // As a coarse timer would fire: 5 % early.
        now_ += waitMs * 95 / 100;
        d->attemptNow();
        QVERIFY(d->waitTimer()->isActive());
        // The rest of the wait, not a new full one: of 5000 ms, 4750 have passed and 250 remain;
        // of 2000 ms, 100 remain.
        QCOMPARE(d->waitTimer()->interval(), waitMs - waitMs * 95 / 100);
        // Stops one millisecond short of the hint, so the next attempt must still wait that last 1
        // ms.
        now_ += waitMs - waitMs * 95 / 100 - 1;
        d->attemptNow();
        QCOMPARE(d->waitTimer()->interval(), 1);
        // The 1 ms timer really fires in this time, but now_ has not moved, so the destination
        // must go on waiting. This shows that its clock decides, not the timer.
        QTest::qWait(30);
        QCOMPARE(s->requests.size(), 1);
        now_ += 1;
        d->attemptNow();
        QTRY_COMPARE(s->requests.size(), 2);
        QTRY_COMPARE(d->pending(), 0);
    }

    // On the real clock too: the retried request never comes before the
    // second Telegram named.
    void retryAfterOnTheRealClock() {
        auto s = standIn();
        s->script = {
            StandInAnswer{429,
                          "Too Many Requests",
                          "{\"ok\":false,\"error_code\":429,\"parameters\":{\"retry_after\":1}}",
                          {},
                          0,
                          false},
            StandInAnswer{}};
        // No setClock() here, unlike in destination(): the destination runs on real time and its
        // own timer makes the retry.
        auto d = std::make_unique<Destination>(config(Service::Telegram, *s), network_, settings_);
        d->setSecret(Token);
        d->enqueue(whale(100000));
        QTRY_COMPARE_WITH_TIMEOUT(s->requests.size(), 2, 5000);
        QVERIFY2(s->requestAt[1] - s->answerAt[0] >= 1000,
                 QByteArray::number(s->requestAt[1] - s->answerAt[0]).constData());
    }

    // While a message is on its way and the rate forbids the next, events
    // fold into one message instead of being dropped.
    void foldsUnderTheRate() {
        auto s = standIn();
        auto d = destination(config(Service::Telegram, *s), Token);
        d->enqueue(whale(100000));
        // The first event must be on the wire by itself before the others are queued, or they
        // could share its message.
        QTRY_COMPARE(s->requests.size(), 1);
        for (int i = 2; i <= 6; ++i)
            d->enqueue(whale(i * 100000.0));
        // The wait is the full second because now_ has not moved since the first message was sent.
        runWait(*d, 1000); // one message a second per chat
        QTRY_COMPARE(s->requests.size(), 2);
        QTRY_COMPARE(d->pending(), 0);
        const QStringList lines = telegramText(s->requests[1]).split('\n');
        QCOMPARE(lines.size(), 5);
        // Folding keeps the order in which events came, oldest first, and each line reads just as
        // it would in a message of its own.
        QCOMPARE(lines.front(), messageLine(whale(200000)));
        QCOMPARE(lines.back(), messageLine(whale(600000)));
        QCOMPARE(s->connections, 1); // the connection was kept open
    }

    void discordTakesFiveInTwoSeconds() {
        auto s = standIn();
        auto d = destination(config(Service::Discord, *s), s->baseUrl() + "/api/webhooks/1/x");
        for (int i = 1; i <= 5; ++i) {
            d->enqueue(whale(i * 100000.0));
            // Waiting for each delivery before the next event keeps them from folding, so that
            // five separate messages use up the allowance.
            QTRY_COMPARE(s->requests.size(), i);
            QTRY_COMPARE(d->pending(), 0);
            now_ += 10;
        }
        d->enqueue(whale(600000));
        d->enqueue(whale(700000));
        // The five went out at 0, 10, 20, 30 and 40 ms and the clock now stands at 50. The first
        // leaves the two-second window at 2000, so 1950 ms remain.
        runWait(*d, 2000 - 50);
        QTRY_COMPARE(s->requests.size(), 6);
        QTRY_COMPARE(d->pending(), 0);
        QVERIFY(s->requests[5].body.contains("$600,000") &&
                s->requests[5].body.contains("$700,000"));
    }

    // A full queue drops its oldest, and the next message says how many.
    void overflowIsCountedAndReported() {
        auto s = standIn();
        ForwardingConfig fc;
        fc.caFile = certs_.caFile();
        // With ten events and room for three, 1 to 7 are dropped one by one as newer ones arrive,
        // and 8, 9 and 10 stay.
        fc.queueLimit = 3;
        const DeliverySettings small = deliverySettingsFor(fc);
        Destination d(config(Service::Telegram, *s), network_, small);
        d.setClock([this] { return now_; });
        for (int i = 1; i <= 10; ++i)
            d.enqueue(whale(i * 100000.0)); // no secret yet: all wait
        QCOMPARE(d.pending(), 3);
        QCOMPARE(d.droppedTotal(), 7);
        // Setting the secret is enough to start sending what has waited; no further event is
        // needed.
        d.setSecret(Token);
        QTRY_COMPARE(s->requests.size(), 1);
        QTRY_COMPARE(d.pending(), 0);
        QCOMPARE(telegramText(s->requests[0]).split('\n'),
                 (QStringList{"(7 older events dropped)", messageLine(whale(800000)),
                              messageLine(whale(900000)), messageLine(whale(1000000))}));
        d.enqueue(whale(1));
        // attemptNow() is not called here: the destination has to send the second message by
        // itself once its clock allows it.
        now_ += 1000;
        QTRY_COMPARE(s->requests.size(), 2);
        // The count goes out once: a message after the one that reported it does not mention it
        // again.
        QVERIFY(!telegramText(s->requests[1]).contains("dropped"));
    }

    void forwarderFiltersPerDestination() {
        auto s = standIn();
        QStringList reported;
        ForwardingConfig fc;
        fc.caFile = certs_.caFile();
        DestinationConfig all = config(Service::Webhook, *s);
        all.id = "forward.1";
        DestinationConfig strict = all;
        strict.id = "forward.2";
        // Of the three events below only the whale of level 5 passes this filter; the one of level
        // 2 and the summary do not.
        strict.filter = {4, false, false, false, 0};
        fc.destinations = {all, strict};
        // The process id in the name keeps test runs going on at the same time from sharing
        // secrets.
        FileSecretStore secrets(std::filesystem::path(QDir::tempPath().toStdString()) /
                                ("tw-fwd-" + std::to_string(QCoreApplication::applicationPid())));
        secrets.write("forward.1", s->baseUrl() + "/all", [](const QString&) {});
        secrets.write("forward.2", s->baseUrl() + "/strict", [](const QString&) {});
        Forwarder forwarder(fc, secrets, [&](const QString& row) { reported << row; });
        // Taken away as soon as the forwarder exists, so none stay on disk. The requests below
        // rely on it having read both secrets by now.
        secrets.remove("forward.1");
        secrets.remove("forward.2");
        forwarder.alertEvent(whale(100000, 2));
        forwarder.alertEvent(whale(900000, 5));
        forwarder.alertEvent({AlertKind::Summary, At, {}, "Buy", 1, 0, "Bullish", "Bulls"});
        // Three events for the open destination and one for the strict one. The webhook gets a
        // request for each event, with no folding.
        QTRY_COMPARE(s->requests.size(), 4);
        QTest::qWait(50);
        QStringList paths;
        for (const auto& r : s->requests)
            paths << QString::fromLatin1(r.path);
        // The two destinations send independently, so the order in which their requests arrive is
        // not fixed.
        paths.sort();
        QCOMPARE(paths, (QStringList{"/all", "/all", "/all", "/strict"}));
        QVERIFY(reported.isEmpty());
    }

    void sendTestTellsTheAnswer_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("answer");
        QTest::newRow("delivered") << 200 << QByteArray("OK") << true << "Delivered (200 OK)";
        QTest::newRow("refused") << 401 << QByteArray("Unauthorized") << true
                                 << "Refused: 401 Unauthorized";
        QTest::newRow("refused with a reason") << 400 << QByteArray("Bad Request") << true
                                               << "Refused: 400 Bad Request, \"chat not found\"";
        QTest::newRow("untrusted certificate")
            << 200 << QByteArray("OK") << false
            << "No answer: the server's certificate comes from an authority this computer does "
               "not trust";
    }
    void sendTestTellsTheAnswer() {
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        QFETCH(bool, trusted);
        auto s = standIn();
        s->script = {StandInAnswer{
            status,
            reason,
            status == 400 ? "{\"ok\":false,\"description\":\"Bad Request: chat not found\"}" : "{}",
            {},
            0,
            false}};
        DeliverySettings settings = trusted ? settings_ : deliverySettingsFor(ForwardingConfig{});
        QNetworkAccessManager network; // no TLS session cached from the trusted runs
        QString answer;
        // The answer comes through a callback that writes to a local variable, so the test must
        // not return before it has been called.
        sendTestMessage(network, settings, config(Service::Telegram, *s), Token, this,
                        [&](const QString& a) { answer = a; });
        QTRY_VERIFY(!answer.isEmpty());
        QTEST(answer, "answer");
        QVERIFY(!answer.contains(Token));
        // An untrusted server never sees the request, even though its script would answer 200.
        QCOMPARE(s->requests.size(), trusted ? 1 : 0);
        if (trusted)
            QVERIFY(
                telegramText(s->requests[0]).endsWith("Tidewatch test message: forwarding works"));
    }

    void sendTestRefusesAnUnusableDestination() {
        auto s = standIn();
        QString answer;
        sendTestMessage(network_, settings_, config(Service::Telegram, *s), "not-a-token", this,
                        [&](const QString& a) { answer = a; });
        // A plain QCOMPARE: the refusal has to be reported before sendTestMessage() returns,
        // without the event loop running.
        QCOMPARE(answer, QStringLiteral("Not sent: the bot token is missing or malformed"));
        QVERIFY(s->requests.isEmpty());
    }
};

// Runs on QCoreApplication, so no display is needed, but sockets and timers still have their event
// loop.
QTEST_GUILESS_MAIN(TestForwardingDelivery)
#include "tst_forwarding_delivery.moc"
