// SPDX-License-Identifier: GPL-3.0-or-later
#include "FormStreamFixture.h"
#include "FrameBuilder.h"
#include "StreamSession.h"
#include "TlsTestServer.h"

#include <QPushButton>
#include <QTcpServer>
#include <QTest>

using namespace tw::test;

namespace {

// A configuration pointing at a port with no listener. Port 0 lets the system pick a free one; it
// has to be read while the probe is listening, and the probe gives it up again when the function
// returns. The tests here hand their bytes directly to the session and need no server.
tw::StreamConfig nowhere() {
    tw::StreamConfig c;
    c.host = QStringLiteral("127.0.0.1");
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    c.port = probe.serverPort();
    return c;
}

// Does not copy: the view is valid only as long as the array. Passing a temporary is fine within
// one call, since it lives until the end of the full expression, but the result must not be kept.
std::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Wraps the rows in a trade message; an empty list gives "data":[].
QByteArray trades(const QList<QByteArray>& rows) {
    return R"({"table":"trade","action":"insert","data":[)" + rows.join(',') + "]}";
}

// Builds one trade and leaves out members whose argument is null, so row({}, "3", "Buy") gives
// {"side":"Buy","size":3}. Price and size are inserted without quotes and thus become numbers.
QByteArray row(const QByteArray& price, const QByteArray& size, const QByteArray& side) {
    QList<QByteArray> members;
    if (!side.isNull())
        members << "\"side\":\"" + side + "\"";
    if (!size.isNull())
        members << R"("size":)" + size;
    if (!price.isNull())
        members << R"("price":)" + price;
    return "{" + members.join(',') + "}";
}

} // namespace

// Tests the path from received bytes to price, title, pane and diagnostic file without a network.
// The tests call processIncoming() on the session, either with raw chunks while framing is off or
// with whole frames after startReading(). Shown text is updated later than the state, so a test
// either calls flushDisplay() or waits for the tick. Reading needs both the session's reading
// switch and the form's CanReceiveJson.
class TestTradeReader : public QObject {
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void nothingReadBeforeTheSwitch();
    void chunkIsTakenOnce();
    void displayFollowsTheLastTradeAtTheNextTurn();
    void switchedOffOptionHasTheLastWord();
    void framesSplitAtEveryByte();
    void streamBytesWithTheAnswerAreKept();
    void diagnosticFileIsReplaced();
};

// Each row is one raw chunk, the two display options and the expected outcome. Null texts mean
// that title, pane or diagnostic file must stay untouched, and a last price of -1 is the value
// reads() sets beforehand, so it means that no price was stored.
void TestTradeReader::reads_data() {
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<bool>("caption");
    QTest::addColumn<bool>("pane");
    QTest::addColumn<int>("read");
    QTest::addColumn<int>("lastPrice");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("paneText");
    QTest::addColumn<int>("total");
    QTest::addColumn<QByteArray>("diagnostic");

    const QByteArray none;
    const QString unchanged;
    const QByteArray one = trades({row("9123.5", "10", "Buy")});
    // The header bytes announce a length of 300 (0x012C), which is not the length of the JSON.
    // That does not matter here: without framing, what stands before the first brace is simply
    // dropped.
    QTest::newRow("four-byte frame header is cut")
        << QByteArray("\x81\x7E\x01\x2C") + one << true << true << 1 << 9124 << "9123.5"
        << "Market Price: $9,124.00" << 10 << none;
    // The length byte 0x7B is itself an opening brace, so the cut ends there and the text begins
    // with two braces. It cannot be parsed and goes to the diagnostic file with that extra brace.
    QTest::newRow("header byte 123 stops the cut")
        << QByteArray("\x81\x7B") + one << true << true << 0 << -1 << unchanged << unchanged << 0
        << QByteArray("{") + one + "\r\n";
    // The trade behind the first value is ignored without a diagnostic, as the first value is
    // readable and merely no trade.
    QTest::newRow("first value only: non-trade object, then a trade")
        << QByteArray(R"({"info":"Welcome"})") + one << true << true << 0 << -1 << unchanged
        << unchanged << 0 << none;
    // Counts as a trade message although it holds no trade, with a total of 0 and no price.
    QTest::newRow("empty data") << trades({}) << true << true << 1 << -1 << unchanged << unchanged
                                << 0 << none;
    // The total is 5 + 6 + 7 = 18, and the last trade sets the price.
    QTest::newRow("several trades")
        << trades({row("9000", "5", "Sell"), row("9001.25", "6", "Buy"), row("9002", "7", "Buy")})
        << true << true << 1 << 9002 << "9002"
        << "Market Price: $9,002.00" << 18 << none;
    // Halves go to the even neighbour, so 9124.5 is stored as 9124 while 9123.5 above also gives
    // 9124. The title shows the price unrounded.
    QTest::newRow("half to even, down")
        << trades({row("9124.5", "1", "Buy")}) << true << true << 1 << 9124 << "9124.5"
        << "Market Price: $9,124.00" << 1 << none;
    // The title is formatted from the number, so the trailing zero is lost. With the pane off, the
    // last price is not stored even though the title changes.
    QTest::newRow("price text, trailing zero")
        << trades({row("9123.50", "1", "Buy")}) << true << false << 1 << -1 << "9123.5" << unchanged
        << 1 << none;
    // 2147483647 + 1 does not fit into 32 bits and wraps to -2147483648.
    QTest::newRow("sizes wrap to negative")
        << trades({row("1", "2147483647", "Buy"), row("1", "1", "Sell")}) << false << false << 1
        << -1 << unchanged << unchanged << int(0x80000000u) << none;
    QTest::newRow("no price, options off") << trades({row({}, "3", "Buy")}) << false << false << 1
                                           << -1 << unchanged << unchanged << 3 << none;
    // The price is looked up only when an option needs it: the same message is fine with both
    // options off, and unreadable as soon as either is on.
    const QByteArray noPrice = trades({row({}, "3", "Buy")});
    QTest::newRow("no price, caption on")
        << noPrice << true << false << 0 << -1 << unchanged << unchanged << 0 << noPrice + "\r\n";
    QTest::newRow("no price, pane on")
        << noPrice << false << true << 0 << -1 << unchanged << unchanged << 0 << noPrice + "\r\n";
    const QByteArray noSide = trades({row("5", "3", {})});
    QTest::newRow("first trade without side")
        << noSide << false << false << 0 << -1 << unchanged << unchanged << 0 << noSide + "\r\n";
    // The side is required of the first trade only; the second still adds its size, 3 + 4 = 7, and
    // sets the price.
    QTest::newRow("second trade without side")
        << trades({row("5", "3", "Buy"), row("6", "4", {})}) << false << true << 1 << 6 << unchanged
        << "Market Price: $6.00" << 7 << none;
    // Trades are applied one after the other, and a trade's price before its size. When the second
    // size cannot be found, price 6 has already been stored and shown, although the message counts
    // as unreadable.
    const QByteArray noSize = trades({row("5", "3", "Buy"), row("6", {}, "Buy")});
    QTest::newRow("trade without size keeps earlier effects")
        << noSize << false << true << 0 << 6 << unchanged << "Market Price: $6.00" << 0
        << noSize + "\r\n";
    QTest::newRow("table Trade is not trade")
        << QByteArray(R"({"table":"Trade","data":[{"price":1,"size":1,"side":"Buy"}]})") << true
        << true << 0 << -1 << unchanged << unchanged << 0 << none;
    QTest::newRow("other table") << QByteArray(R"({"table":"quote","data":[{"bidSize":1}]})")
                                 << true << true << 0 << -1 << unchanged << unchanged << 0 << none;
    QTest::newRow("no data member") << QByteArray(R"({"table":"trade"})") << true << true << 0 << -1
                                    << unchanged << unchanged << 0 << none;
    QTest::newRow("not json") << QByteArray("garbage]}") << true << true << 0 << -1 << unchanged
                              << unchanged << 0 << QByteArray("garbage]}\r\n");
    QTest::newRow("array") << QByteArray("[1,2]}") << true << true << 0 << -1 << unchanged
                           << unchanged << 0 << QByteArray("[1,2]}\r\n");
    // A data member of the wrong type is an error, whereas the row without a data member is passed
    // over silently.
    QTest::newRow("data not an array") << QByteArray(R"({"table":"trade","data":{"price":1}})")
                                       << false << false << 0 << -1 << unchanged << unchanged << 0
                                       << QByteArray(R"({"table":"trade","data":{"price":1}})"
                                                     "\r\n");
    QTest::newRow("blank chunk") << QByteArray(" \r\n\t ") << true << true << 0 << -1 << unchanged
                                 << unchanged << 0 << none;
    // The trade has no side, so the chunk is written out. The lone LF becomes CR LF, the existing
    // CR LF is kept as it is, and one more is added at the end.
    QTest::newRow("line breaks to CR LF")
        << QByteArray("{\"table\":\"trade\",\n\"data\":[{\"size\":1}]}\r\n") << false << false << 0
        << -1 << unchanged << unchanged << 0
        << QByteArray("{\"table\":\"trade\",\r\n\"data\":[{\"size\":1}]}\r\n\r\n");
    // The reader must accept single quotes and names without quotes, which strict JSON forbids.
    QTest::newRow("lenient forms")
        << QByteArray("{'table':'trade',data:[{price:7,size:2,side:'Sell'}]}") << false << true << 1
        << 7 << unchanged << "Market Price: $7.00" << 2 << none;
    QTest::newRow("other members do not matter")
        << QByteArray(
               R"({"table":"trade","action":"partial","keys":[],"data":[{"size":1,"side":"Buy","price":2,"x":{}}]})")
        << false << true << 1 << 2 << unchanged << "Market Price: $2.00" << 1 << none;
}

void TestTradeReader::reads() {
    QFETCH(QByteArray, chunk);
    QFETCH(bool, caption);
    QFETCH(bool, pane);
    QFETCH(int, read);
    QFETCH(int, lastPrice);
    QFETCH(QString, title);
    QFETCH(QString, paneText);
    QFETCH(int, total);
    QFETCH(QByteArray, diagnostic);

    FormStreamFixture fx(nowhere());
    fx.control<tw::TCheckBox>("chkShowPriceTaskbar")->setChecked(caption);
    fx.control<tw::TCheckBox>("chkDontDisplayMarketPrice")->setChecked(pane);
    fx.control<tw::TRadioGroup>("chkAutoCopy")->setItemIndex(0);
    fx->LastMarketPrice = -1;
    // Taken after the options are set, since switching them may change the texts by itself.
    const QString titleBefore = fx->windowTitle();
    const QString paneBefore = fx.control<tw::TStatusPane>("TxtMarketPrice")->caption();
    // Raw chunks reach the reader as they are when the stream is not framed.
    fx->CanReceiveJson = true;
    fx.session().setReading(true);
    fx.session().processIncoming(view(chunk));
    // Applies the pending title and pane texts at once, so the comparisons need no waiting.
    fx->flushDisplay();

    QCOMPARE(int(fx.session().counters().tradeMessages), read);
    QCOMPARE(fx->LastMarketPrice, lastPrice);
    QCOMPARE(fx->windowTitle(), title.isNull() ? titleBefore : title);
    QCOMPARE(fx.control<tw::TStatusPane>("TxtMarketPrice")->caption(),
             paneText.isNull() ? paneBefore : paneText);
    // The total is compared only for counted messages; otherwise it would be one left from no
    // message at all.
    if (read)
        QCOMPARE(fx.session().counters().lastTotal, total);
    QCOMPARE(fx.lastException(), diagnostic);
    QCOMPARE(fx.hasLastException(), !diagnostic.isNull());
    QCOMPARE(int(fx.session().counters().unreadable), diagnostic.isNull() ? 0 : 1);
}

// With the session reading but CanReceiveJson off, chunks must be dropped without a trace: no
// count and no diagnostic, even for text that could not be parsed.
void TestTradeReader::nothingReadBeforeTheSwitch() {
    FormStreamFixture fx(nowhere());
    fx.control<tw::TCheckBox>("chkDontDisplayMarketPrice")->setChecked(true);
    fx->CanReceiveJson = false;
    fx.session().setReading(true);
    fx.session().processIncoming("garbage");
    fx.session().processIncoming(view(trades({row("5", "1", "Buy")})));
    QCOMPARE(fx.session().counters().tradeMessages, 0u);
    QVERIFY(!fx.hasLastException());
    QByteArray text = "  {x";
    QVERIFY(!fx->PrepareJson(text));
    QCOMPARE(text, QByteArray("  {x")); // left as it was
}

// Looks at PrepareJson() alone. It trims the text in place and returns whether anything is left to
// parse.
void TestTradeReader::chunkIsTakenOnce() {
    FormStreamFixture fx(nowhere());
    QCOMPARE(fx.session().counters().messages, 0u); // nothing delivered, nothing pending
    fx->CanReceiveJson = true;
    QByteArray text = "\x81\x05 \x01{\"a\"";
    QVERIFY(fx->PrepareJson(text));
    QCOMPARE(text, QByteArray("{\"a\""));
    // Control characters count as blank along with spaces, so nothing remains to be parsed.
    QByteArray blank = "\x01\x02  ";
    QVERIFY(!fx->PrepareJson(blank));
    // Without a brace there is no place to cut, so the text passes unchanged, header bytes
    // included, and the parser decides about it.
    QByteArray noBrace = "\x81\x03xyz";
    QVERIFY(fx->PrepareJson(noBrace));
    QCOMPARE(noBrace, QByteArray("\x81\x03xyz"));
}

void TestTradeReader::displayFollowsTheLastTradeAtTheNextTurn() {
    FormStreamFixture fx(nowhere());
    fx.control<tw::TCheckBox>("chkShowPriceTaskbar")->setChecked(true);
    fx.control<tw::TCheckBox>("chkDontDisplayMarketPrice")->setChecked(true);
    fx.startReading();
    // A hundred trades in a single call, priced 1000 to 1099. The title and pane need only show
    // the last one, while the stored price must be right on return.
    QByteArray stream;
    for (int i = 0; i < 100; ++i)
        stream += textFrame(trades({row(QByteArray::number(1000 + i), "1", "Buy")}));
    fx.session().processIncoming(view(stream));
    QCOMPARE(fx->LastMarketPrice, 1099); // the monitor state follows at once
    // The title and the pane have ticks of their own.
    QTRY_COMPARE(fx->windowTitle(), QStringLiteral("1099"));
    QTRY_COMPARE(fx.control<tw::TStatusPane>("TxtMarketPrice")->caption(),
                 QStringLiteral("Market Price: $1,099.00"));
}

// A title text may still be pending when its option is switched off. The later flush must not
// bring the price 42 back over the restored caption.
void TestTradeReader::switchedOffOptionHasTheLastWord() {
    FormStreamFixture fx(nowhere());
    fx.control<tw::TCheckBox>("chkShowPriceTaskbar")->setChecked(true);
    fx.startReading();
    fx.session().processIncoming(view(textFrame(trades({row("42", "1", "Buy")}))));
    fx.control<tw::TCheckBox>("chkShowPriceTaskbar")
        ->setChecked(false); // puts the program's caption back
    const QString title = fx->windowTitle();
    fx->flushDisplay();
    QCOMPARE(fx->windowTitle(), title);
    QVERIFY(title != QStringLiteral("42"));
}

// Cuts a stream of three trades and a ping at each position in turn, including both ends, where
// one half is empty. The frames must be put together across the two calls, and no remainder may be
// left, as the same session takes the next round.
void TestTradeReader::framesSplitAtEveryByte() {
    FormStreamFixture fx(nowhere());
    fx.control<tw::TCheckBox>("chkDontDisplayMarketPrice")->setChecked(true);
    fx.startReading();
    const QByteArray stream = textFrame(trades({row("100", "1", "Buy")})) + serverFrame(0x9, "x") +
                              textFrame(tradeMessage("200", 2, "Sell", 123)) +
                              textFrame(tradeMessage("300", 3, "Buy", 379));
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        const quint64 before = fx.session().counters().tradeMessages;
        // Reset in each round, so that 300 cannot be left over from the round before.
        fx->LastMarketPrice = 0;
        fx.session().processIncoming(view(stream.left(cut)));
        fx.session().processIncoming(view(stream.mid(cut)));
        QCOMPARE(fx.session().counters().tradeMessages, before + 3);
        QCOMPARE(fx->LastMarketPrice, 300);
    }
    QCOMPARE(fx.session().counters().unreadable, 0u);
    QVERIFY(!fx.hasLastException());
}

// The same cutting with the upgrade answer in front. The cut may fall within the answer, at its
// end or in a frame; each time the switch must be recognised and the frame bytes that came along
// with it must be read, not discarded.
void TestTradeReader::streamBytesWithTheAnswerAreKept() {
    FormStreamFixture fx(nowhere());
    fx.control<tw::TCheckBox>("chkDontDisplayMarketPrice")->setChecked(true);
    const QByteArray bytes = SwitchingAnswer + textFrame(tradeMessage("500", 5, "Buy")) +
                             textFrame(tradeMessage("600", 6, "Sell"));
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        // As after the request: watcher installed, framing on.
        fx->CanReceiveJson = false;
        fx.session().setFraming(false);
        fx.session().setReading(false);
        fx.session().setFraming(true);
        const quint64 before = fx.session().counters().tradeMessages;
        fx.session().processIncoming(view(bytes.left(cut)));
        fx.session().processIncoming(view(bytes.mid(cut)));
        // Both were off at the start of the round, so the session itself must have turned them on
        // when the answer was complete.
        QVERIFY(fx->CanReceiveJson);
        QVERIFY(fx.session().reading());
        QCOMPARE(fx.session().counters().tradeMessages, before + 2);
        QCOMPARE(fx->LastMarketPrice, 600);
    }
    QVERIFY(!fx.hasLastException());
}

// The second text is shorter than the first, so a file that was appended to, or overwritten
// without being emptied, would still show part of the old message.
void TestTradeReader::diagnosticFileIsReplaced() {
    FormStreamFixture fx(nowhere());
    fx.startReading();
    fx.session().processIncoming(view(textFrame("{first unreadable")));
    QCOMPARE(fx.lastException(), QByteArray("{first unreadable\r\n"));
    fx.session().processIncoming(view(textFrame("{2")));
    QCOMPARE(fx.lastException(), QByteArray("{2\r\n"));
}

QTEST_MAIN(TestTradeReader)
#include "tst_trade_reader.moc"
