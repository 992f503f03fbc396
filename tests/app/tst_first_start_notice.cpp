// SPDX-License-Identifier: GPL-3.0-or-later
// What the first-start notice and the trading keys' pane say: pure texts.

#include "FirstStartNoticeText.h"
#include "TradingKeys.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Checks the wording of two notice texts by calling the functions that build them, with no
// application object started. Each data method fills a table, and the test slot of the same name
// runs once per row and fetches the columns by name, so a column's name and type must agree in
// both. lines() packs a row into tw::NoticeFacts and compares the whole list that comes back,
// while tradingKeys() looks only at the beginning and the end of one long text. The tests share no
// state and can run in any order.
class TestFirstStartNotice : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void tradingKeys_data();
    void tradingKeys();
};

void TestFirstStartNotice::lines_data() {
    QTest::addColumn<QStringList>("markets");
    QTest::addColumn<bool>("notifications");
    QTest::addColumn<bool>("listenerUp");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("keys");
    QTest::addColumn<QString>("sound");
    QTest::addColumn<QStringList>("expected");
    // These four sentences recur in the rows below. The one about markets names a single market,
    // so the row with two markets has to spell out its own.
    const QString follows = u"Tidewatch follows BitMEX XBTUSD and sounds on its whale orders; "
                            u"each whale window ends in a summary row below."_s;
    const QString markets =
        u"To follow other markets and venues: Preferences, then \"Markets…\"."_s;
    const QString off = u"Desktop notifications are off: tick \"windows notification alert\" "
                        u"under Preferences, then \"Save & Go Back\"."_s;
    const QString on = u"Desktop notifications are on (\"windows notification alert\" under "
                       u"Preferences)."_s;
    // A listener that is down on port 80 is explained by the missing privilege. The program path
    // and the settings path in the expected text are the fixed values that lines() puts into the
    // facts, so change both places together.
    QTest::newRow("a normal user's first start")
        << QStringList{"BitMEX XBTUSD"} << false << false << 80 << false << QString()
        << QStringList{follows, markets, off,
                       u"TradingView signals cannot arrive: port 80 needs a privilege a normal "
                       u"user lacks. Either allow it once with\n"
                       u"    sudo setcap cap_net_bind_service=+ep /usr/bin/tidewatch\n"
                       u"or put port=8080 under [listener] in /home/u/.config/tidewatch/"
                       u"whales.ini and start Tidewatch again."_s};
    QTest::newRow("listening, notifications on")
        << QStringList{"BitMEX XBTUSD"} << true << true << 8080 << false << QString()
        << QStringList{follows, markets, on,
                       u"TradingView signals reach Tidewatch on port 8080."_s};
    // The same failure on port 8080 gives the "taken" text instead. The sound problem has its own
    // entry, between the notifications and the signals.
    QTest::newRow("port 8080 taken, no sound")
        << QStringList{"BitMEX XBTUSD"} << false << false << 8080 << false
        << u"no sound server is running (PipeWire or PulseAudio)"_s
        << QStringList{follows, markets, off,
                       u"Sounds cannot play: no sound server is running (PipeWire or "
                       u"PulseAudio)."_s,
                       u"TradingView signals cannot arrive: port 8080 is taken by another "
                       u"program. Choose another port= under [listener] in /home/u/.config/"
                       u"tidewatch/whales.ini and start Tidewatch again."_s};
    // Port 80 with the listener up gets the plain line, so the port number alone does not bring
    // the privilege text. The keys' text comes last.
    QTest::newRow("several markets and the trading keys")
        << QStringList{"BitMEX XBTUSD", "Binance BTCUSDT"} << false << true << 80 << true
        << QString()
        << QStringList{u"Tidewatch follows BitMEX XBTUSD, Binance BTCUSDT and sounds on its "
                       u"whale orders; each whale window ends in a summary row below."_s,
                       markets, off, u"TradingView signals reach Tidewatch on port 80."_s,
                       u"(the keys)"_s};
}

void TestFirstStartNotice::lines() {
    QFETCH(QStringList, markets);
    QFETCH(bool, notifications);
    QFETCH(bool, listenerUp);
    QFETCH(int, port);
    QFETCH(bool, keys);
    QFETCH(QString, sound);
    QFETCH(QStringList, expected);
    tw::NoticeFacts facts;
    facts.markets = markets;
    facts.notificationsOn = notifications;
    facts.soundProblem = sound;
    facts.listenerUp = listenerUp;
    // The column is an int because the rows stream plain literals; 80 and 8080 both fit the 16-bit
    // port.
    facts.listenerPort = static_cast<quint16>(port);
    facts.program = u"/usr/bin/tidewatch"_s;
    facts.settingsFile = u"/home/u/.config/tidewatch/whales.ini"_s;
    // Without keys the field keeps its default, and the expected lists then have no entry for it.
    // The short marker shows that the text is passed on unchanged.
    if (keys)
        facts.tradingKeys = u"(the keys)"_s;
    // Compares number, order and wording of the entries, so an extra or a swapped line fails too.
    QCOMPARE(tw::firstStartNotice(facts), expected);
}

void TestFirstStartNotice::tradingKeys_data() {
    QTest::addColumn<int>("orderKind");
    QTest::addColumn<QString>("clicks");
    QTest::newRow("limit") << 0 << u"1450,600 and Alt+S at 1600,600 (the limit order"_s;
    QTest::newRow("market") << 1 << u"1450,550 and Alt+S at 1600,550 (the market order"_s;
    // With no order kind chosen (-1) the text names the limit order's positions, the same as for
    // 0.
    QTest::newRow("none chosen") << -1 << u"1450,600 and Alt+S at 1600,600 (the limit order"_s;
}

void TestFirstStartNotice::tradingKeys() {
    QFETCH(int, orderKind);
    QFETCH(QString, clicks);
    const QString text = tw::tradingKeysText(u"/home/u/credits.txt"_s, orderKind);
    // The fragment from the row stops inside the bracket, so the wording between it and the last
    // sentence is left open.
    QVERIFY2(text.startsWith(u"Trading keys are on because /home/u/credits.txt exists. Alt+B "
                             u"clicks the left mouse button at screen position "_s +
                             clicks),
             qPrintable(text));
    QVERIFY(text.endsWith(u"Remove the file and restart to turn them off."_s));
}

QTEST_APPLESS_MAIN(TestFirstStartNotice)
#include "tst_first_start_notice.moc"
