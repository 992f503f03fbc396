// SPDX-License-Identifier: GPL-3.0-or-later
// Forwarding from the window: destinations set up on the "Forwarding" page,
// whale orders, summaries and signals reaching a loopback Telegram stand-in,
// a stopped destination's row, and the secret absent from every file the
// program writes.

#include "EventHistory.h"
#include "EventListModel.h"
#include "FormFixture.h"
#include "Forwarder.h"
#include "ServiceStandIn.h"
#include "StreamConnection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTcpSocket>
#include <QTest>

using tw::test::FormFixture;
using tw::test::FormOptions;
using tw::test::StandInAnswer;

namespace {

const QString Token = QStringLiteral("987654:SECRETtokenSECRETtokenSECRET0123");

// Builds one insert message holding a single trade. The price is fixed, so size and side alone
// decide how the window treats it.
QByteArray whaleTrade(int size, const char* side) {
    return "{\"table\":\"trade\",\"action\":\"insert\",\"data\":[{\"symbol\":\"XBTUSD\",\"side\":"
           "\"" +
           QByteArray(side) + "\",\"size\":" + QByteArray::number(size) + ",\"price\":42000}]}";
}

// A file that cannot be opened reads as empty, so a check that some text is absent also holds when
// the file does not exist.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList telegramTexts(const tw::test::ServiceStandIn& s) {
    QStringList texts;
    for (const auto& r : s.requests)
        texts << QJsonDocument::fromJson(r.body).object().value("text").toString();
    return texts;
}

// Captions and sub-items go into one flat list, so contains() and count() on it compare whole
// cells, not parts of them.
QStringList allRowTexts(const FormFixture& fx) {
    QStringList texts;
    for (int i = 0; i < fx->eventList().count(); ++i)
        texts << fx->eventList().row(i).caption << fx->eventList().row(i).subItems;
    return texts;
}

} // namespace

class TestForwardingWindow : public QObject {
    Q_OBJECT

    tw::test::TestCertificates certs_;
    // Empty until initTestCase() has run; the tests dereference it without asking again.
    std::optional<tw::test::ServerIdentity> identity_;

    FormOptions options(const QString& historyPath) const {
        FormOptions o;
        o.iniText = "[forwarding]\ncafile=" + certs_.caFile().toUtf8() + "\n";
        tw::ListenerConfig listener;
        listener.address = QStringLiteral("127.0.0.1");
        // Port 0 lets the system choose a free port, which a test reads back from serverPort(), so
        // parallel runs do not collide.
        listener.port = 0;
        listener.allow = QStringLiteral("127.0.0.0/8");
        o.listener = listener;
        // Captures the path by value because the function is stored in the options and outlives
        // this call's reference parameter.
        o.configure = [historyPath](tw::AppConfig& c) { c.historyPath = historyPath; };
        return o;
    }

    // What a user does on the page: a Telegram destination at the stand-in.
    static void addTelegram(FormFixture& fx, const QString& base, const QString& token) {
        fx.control<QPushButton>("btnForwarding")->click();
        // A failed comparison returns from this helper only: the test counts as failed, but the
        // caller's next lines still run.
        QCOMPARE(fx.control<QStackedWidget>("MainPageControl")->currentWidget()->objectName(),
                 QStringLiteral("TabForwarding"));
        fx.control<QPushButton>("btnForwardingAdd")->click();
        auto* service = fx.control<QComboBox>("cmbForwardingService");
        // Chosen by its label, so the order of the services in the box does not matter.
        service->setCurrentIndex(service->findText("Telegram"));
        fx.control<QLineEdit>("txtForwardingAddress")->setText(base);
        fx.control<QLineEdit>("txtForwardingChat")->setText("-100777");
        fx.control<QLineEdit>("txtForwardingSecret")->setText(token);
    }

private slots:
    void initTestCase() {
        QVERIFY2(certs_.ok(), qPrintable(certs_.error()));
        identity_ = certs_.server("localhost", "localhost", "DNS:localhost");
        // If this fails, Qt Test runs none of the test functions, which is why they can rely on
        // the identity.
        QVERIFY(identity_);
    }

    void setUpOnThePageAndForwardEveryKind() {
        // Declared before the window so that it is destroyed after it; the window never outlives
        // the server it talks to.
        tw::test::ServiceStandIn telegram(*identity_);
        QTemporaryDir dir;
        const QString history = dir.filePath("history.sqlite");
        FormFixture fx(options(history));
        addTelegram(fx, telegram.baseUrl(), Token);

        // The test message goes out before anything is saved, so it has to use what is typed on
        // the page.
        fx.control<QPushButton>("btnSendTest")->click();
        QTRY_COMPARE(fx.control<QLabel>("txtSendTestAnswer")->text(),
                     QStringLiteral("Delivered (200 OK)"));
        QCOMPARE(telegram.requests.size(), 1);
        // The token is part of the request path, which makes the full address as secret as the
        // token itself.
        QCOMPARE(telegram.requests[0].path, "/bot" + Token.toLatin1() + "/sendMessage");

        fx.control<QPushButton>("btnForwardingSave")->click();
        QTRY_VERIFY(fx->forwarder() != nullptr);
        QCOMPARE(fx->forwarder()->destinations().size(), std::size_t(1));

        const QByteArray ini = fileBytes(fx.settingsPath());
        QVERIFY(ini.contains("[forward.1]") && ini.contains("service=telegram") &&
                ini.contains("chat=-100777"));
        const QString secrets = QDir(fx.dir.path()).filePath("forwarding-secrets.json");
        QVERIFY(fileBytes(secrets).contains(Token.toLatin1()));
        // An exact match: one more permission bit for group or others, or an execute bit, fails
        // the test.
        QCOMPARE(std::filesystem::status(secrets.toStdString()).permissions(),
                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

        // A whale order, its window's summary (a level adds its weight) and a signal.
        fx->CanReceiveJson = true;
        const QByteArray whale = whaleTrade(500000, "Buy");
        fx->stream().WebSocketsDataAvailable({whale.constData(), std::size_t(whale.size())});
        // Runs the window's countdown by hand, so the summary comes without waiting in real time.
        for (int tick = 0; tick < 9; ++tick)
            fx->PurchaseCounterTimer(fx->PurchaseCounter);
        QTcpSocket signal;
        signal.connectToHost(QHostAddress::LocalHost, fx.data->MyServer->serverPort());
        QVERIFY(signal.waitForConnected(5000));
        signal.write("POST {\"signal\": \"long\", \"message\": \"BTC breakout\"}\r\n");
        // Counts in the joined text, so it does not matter how the texts are spread over the
        // requests. The list is never cleared, so the test message from the start of this test is
        // in it too.
        QTRY_VERIFY2_WITH_TIMEOUT(telegramTexts(telegram).join('\n').count("UTC ") == 4,
                                  qPrintable(telegramTexts(telegram).join('\n')), 10000);
        const QString sent = telegramTexts(telegram).join('\n');
        QVERIFY2(sent.contains(" UTC Whale Buy $500,000 on XBTUSD, level 2"), qPrintable(sent));
        // The order was 500,000 at level 2 and the total reads 500,004, so the level's weight here
        // is 4.
        QVERIFY2(sent.contains(" UTC Whale window: Bulls $500,004 vs Bears $0, Bullish"),
                 qPrintable(sent));
        QVERIFY2(sent.contains(" UTC TradingView LONG: BTC breakout"), qPrintable(sent));

        // The token is in no row and no file the program wrote but the secrets file.
        QVERIFY(!allRowTexts(fx).join('|').contains(Token));
        const QString csv = dir.filePath("rows.csv");
        QVERIFY(fx->eventHistory()->exportTo(csv).ok);
        for (const QString& path : {fx.settingsPath(), history, csv})
            QVERIFY2(!fileBytes(path).contains(Token.toLatin1()), qPrintable(path));
        // The part after the first colon. Searching for it alone also finds a copy that lost the
        // digits in front.
        const QByteArray tokenTail = Token.section(':', 1).toLatin1();
        QVERIFY(!fileBytes(history).contains(tokenTail));
    }

    void refusedTokenStopsWithOneRow() {
        tw::test::ServiceStandIn telegram(*identity_);
        telegram.script = {StandInAnswer{401,
                                         "Unauthorized",
                                         "{\"ok\":false,\"error_code\":401,"
                                         "\"description\":\"Unauthorized\"}",
                                         {},
                                         0,
                                         false}};
        QTemporaryDir dir;
        FormFixture fx(options(dir.filePath("history.sqlite")));
        addTelegram(fx, telegram.baseUrl(), Token);
        fx.control<QPushButton>("btnSendTest")->click();
        QTRY_COMPARE(fx.control<QLabel>("txtSendTestAnswer")->text(),
                     QStringLiteral("Refused: 401 Unauthorized"));
        fx.control<QPushButton>("btnForwardingSave")->click();
        QTRY_VERIFY(fx->forwarder() != nullptr);
        fx->CanReceiveJson = true;
        // Three orders are offered, yet the request count below allows just one of them to go out:
        // the refusal must stop the rest.
        for (int i = 0; i < 3; ++i) {
            const QByteArray trade = whaleTrade(150000, "Sell");
            fx->stream().WebSocketsDataAvailable({trade.constData(), std::size_t(trade.size())});
        }
        const QString row = QStringLiteral(
            "Forwarding to Telegram chat -100777 stopped: 401 Unauthorized. Paste the bot token "
            "@BotFather gave on the Forwarding page, then \"Save & Go Back\" starts it again.");
        QTRY_VERIFY2(allRowTexts(fx).contains(row),
                     qPrintable(allRowTexts(fx).join('|') + " requests " +
                                QString::number(telegram.requests.size())));
        // A second row or a late request would need time to appear. The two exact counts below
        // mean something only after this pause, since they pass at once if checked too early.
        QTest::qWait(100);
        QCOMPARE(allRowTexts(fx).count(row), 1);
        QCOMPARE(telegram.requests.size(), 2); // the test and the first message
    }

    // The secret field is never filled back; an empty field keeps the secret.
    void storedSecretIsKeptAndNeverShown() {
        tw::test::ServiceStandIn telegram(*identity_);
        QTemporaryDir dir;
        FormFixture fx(options(dir.filePath("history.sqlite")));
        addTelegram(fx, telegram.baseUrl(), Token);
        fx.control<QPushButton>("btnForwardingSave")->click();
        QTRY_VERIFY(fx->forwarder() != nullptr);

        fx.control<QPushButton>("btnForwarding")->click();
        auto* secret = fx.control<QLineEdit>("txtForwardingSecret");
        QVERIFY(secret->text().isEmpty());
        QCOMPARE(secret->placeholderText(), QStringLiteral("stored; type to replace"));
        // The secret field is still empty here, so the token in the request path can come only
        // from the stored secret.
        fx.control<QPushButton>("btnSendTest")->click();
        QTRY_COMPARE(fx.control<QLabel>("txtSendTestAnswer")->text(),
                     QStringLiteral("Delivered (200 OK)"));
        QCOMPARE(telegram.requests.back().path, "/bot" + Token.toLatin1() + "/sendMessage");

        // Removing is followed by a save, and the checks come after both: with no destination left
        // the forwarder is gone, and the token has to leave the secrets file as well.
        fx.control<QPushButton>("btnForwardingRemove")->click();
        fx.control<QPushButton>("btnForwardingSave")->click();
        QTRY_VERIFY(fx->forwarder() == nullptr);
        const QString secrets = QDir(fx.dir.path()).filePath("forwarding-secrets.json");
        QTRY_VERIFY(!fileBytes(secrets).contains(Token.toLatin1()));
    }
};

QTEST_MAIN(TestForwardingWindow)
#include "tst_forwarding_window.moc"
