// SPDX-License-Identifier: GPL-3.0-or-later
// The hidden trading mode and the price clipboard against the recording
// platform: start-up test, hotkey registration, clicks, release at close,
// the order-kind pane, the auto-copy and the price pane.

#include "FormFixture.h"
#include "StreamSession.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using tw::RecordingPlatform;
using tw::test::FormFixture;
using tw::test::FormOptions;

namespace {

// Opens the main window with or without a file "credits.txt" in its working directory and reads
// the effects from the lists RecordingPlatform keeps: atoms, hotkeys, clicks and clipboard texts.
// The file has to be there before the window is created, because the window decides at start-up.
// StartUp varies what stands under that name; the other tests use FormFixture, with these options
// where they need the mode. A press then runs from the platform's handler to WMHotKey and ends in
// a click at a place set by chkLimit. The clipboard tests do without the file.
FormOptions hiddenMode() {
    FormOptions options;
    options.filesInWorkingDir = {QStringLiteral("credits.txt")};
    return options;
}

// What the working directory holds under the name "credits.txt".
enum class Entry { Nothing, File, Folder, LinkToFile, DanglingLink, LinkToFolder };

// A main window created in a working directory prepared with one entry.
struct StartUp {
    // The order matters: enter the temporary directory, put the entry there, and create the window
    // last, so that its start-up test finds the entry.
    explicit StartUp(Entry entry) {
        oldCwd = QDir::currentPath();
        QDir::setCurrent(dir.path());
        const QString name = dir.filePath(QStringLiteral("credits.txt"));
        // The links' target has another name, so only the link itself stands under the tested one.
        const QString elsewhere = dir.filePath(QStringLiteral("target"));
        switch (entry) {
        case Entry::Nothing:
            break;
        case Entry::File:
            // Opening for writing creates an empty file, and the temporary object closes it at the
            // end of the statement. The content plays no part.
            QFile(name).open(QIODevice::WriteOnly);
            break;
        case Entry::Folder:
            QDir(dir.path()).mkdir(QStringLiteral("credits.txt"));
            break;
        case Entry::LinkToFile:
            QFile(elsewhere).open(QIODevice::WriteOnly);
            QFile::link(elsewhere, name);
            break;
        case Entry::DanglingLink:
            // The target is never created, so the link leads nowhere.
            QFile::link(elsewhere, name);
            break;
        case Entry::LinkToFolder:
            QDir(dir.path()).mkdir(QStringLiteral("target"));
            QFile::link(elsewhere, name);
            break;
        }
        // Keeps the settings inside the temporary directory, apart from those of the user who runs
        // the tests.
        config.settingsPath = dir.filePath(QStringLiteral("whales.ini")).toStdString();
        config.stream.host = QStringLiteral("127.0.0.1");
        // Nothing listens on this port, so the window's stream cannot connect during the test.
        config.stream.port = tw::test::closedLoopbackPort();
        form = std::make_unique<TfrmMain>(platform, nullptr, config);
    }
    // The window goes first, while its working directory and platform still exist. Then the
    // process leaves the directory, and only after this body do the members go, the temporary
    // directory among them.
    ~StartUp() {
        form.reset();
        QDir::setCurrent(oldCwd);
    }
    // The object changes the working directory of the whole process. A copy would restore it a
    // second time, at the wrong moment.
    StartUp(const StartUp&) = delete;
    StartUp& operator=(const StartUp&) = delete;

    // Members are destroyed in reverse order: the directory is declared first and so removed last,
    // and the platform, which the window is given at creation, outlives the window.
    QTemporaryDir dir;
    QString oldCwd;
    RecordingPlatform platform;
    tw::AppConfig config;
    std::unique_ptr<TfrmMain> form;
};

} // namespace

class TestHiddenMode : public QObject {
    Q_OBJECT

private slots:
    void startUpTest_data();
    void startUpTest();
    void registersBothHotkeys();
    void hotkeyClicks_data();
    void hotkeyClicks();
    void identifiersAreTestedIndependently();
    void closeReleasesHotkeys_data();
    void closeReleasesHotkeys();
    void closeWithoutHiddenModeDoesNothing();
    void orderKindPane_data();
    void orderKindPane();
    void orderKindPaneKeepsCaptionWithoutChoice();
    void autoCopyLeavesOrderKindPane();
    void autoCopy_data();
    void autoCopy();
    void autoCopyFromTradeMessages_data();
    void autoCopyFromTradeMessages();
    void marketPricePane_data();
    void marketPricePane();
    void marketPricePaneBeforeAnyPrice();
};

void TestHiddenMode::startUpTest_data() {
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<bool>("hidden");

    // Only a name that leads to a regular file turns the mode on. Links are followed: one to a
    // file counts, one to a folder or to nothing does not.
    QTest::newRow("no file") << Entry::Nothing << false;
    QTest::newRow("file") << Entry::File << true;
    QTest::newRow("folder") << Entry::Folder << false;
    QTest::newRow("link to a file") << Entry::LinkToFile << true;
    QTest::newRow("dangling link") << Entry::DanglingLink << false;
    QTest::newRow("link to a folder") << Entry::LinkToFolder << false;
}

void TestHiddenMode::startUpTest() {
    QFETCH(Entry, entry);
    QFETCH(bool, hidden);

    StartUp s(entry);
    QCOMPARE(s.form->RiskyFunctions, hidden);
    // isHidden() tells whether the control itself was hidden. isVisible() would be false in every
    // row, as the window is never shown here.
    QCOMPARE(!tw::test::control<tw::TRadioGroup>(*s.form, "chkLimit")->isHidden(), hidden);
    QCOMPARE(!tw::test::control<tw::TStatusPane>(*s.form, "txtLimitOrder")->isHidden(), hidden);
    QCOMPARE(tw::test::control<tw::TStatusPane>(*s.form, "txtLimitOrder")->caption(),
             QStringLiteral("Limit order"));
    QCOMPARE(s.platform.hotkeysRegistered.size(), hidden ? 2u : 0u);
    QCOMPARE(s.platform.atomsAdded.size(), hidden ? 2 : 0);
    // The other aids stay available either way.
    QVERIFY(!tw::test::control<tw::TRadioGroup>(*s.form, "chkAutoCopy")->isHidden());
}

void TestHiddenMode::registersBothHotkeys() {
    FormFixture fx(hiddenMode());
    QCOMPARE(fx.platform.atomsAdded, QStringList({u"Hotkey1"_s, u"Hotkey2"_s}));
    // The recording platform hands out these identifiers in the order the atoms are added, so they
    // also show which atom went into which field.
    QCOMPARE(fx->id1, 0xC001);
    QCOMPARE(fx->id2, 0xC002);
    const auto& keys = fx.platform.hotkeysRegistered;
    QCOMPARE(keys.size(), 2u);
    // The first key must carry the first identifier and the second key the second; exchanged, each
    // press would click the other key's position.
    QCOMPARE(keys[0].id, fx->id1);
    QCOMPARE(keys[0].modifiers, 1u);
    QCOMPARE(keys[0].virtualKey, 66);
    QCOMPARE(keys[1].id, fx->id2);
    QCOMPARE(keys[1].modifiers, 1u);
    QCOMPARE(keys[1].virtualKey, 83);
    // pressHotkey() in the next test depends on this handler being set.
    QVERIFY(fx.platform.hotkeyHandler);
}

void TestHiddenMode::hotkeyClicks_data() {
    QTest::addColumn<int>("orderKind");
    QTest::addColumn<int>("hotkey"); // 1: id1, 2: id2, 0: an identifier of neither
    QTest::addColumn<QPoint>("click");

    // The key chooses the column, 1450 for Alt+B and 1600 for Alt+S. The order kind chooses the
    // row, 600 for limit and 550 for market.
    QTest::newRow("limit, Alt+B") << 0 << 1 << QPoint(1450, 600);
    QTest::newRow("limit, Alt+S") << 0 << 2 << QPoint(1600, 600);
    QTest::newRow("market, Alt+B") << 1 << 1 << QPoint(1450, 550);
    QTest::newRow("market, Alt+S") << 1 << 2 << QPoint(1600, 550);
    // A null point stands for "no click expected"; none of the real targets lies at 0,0.
    QTest::newRow("another identifier") << 0 << 0 << QPoint();
}

void TestHiddenMode::hotkeyClicks() {
    QFETCH(int, orderKind);
    QFETCH(int, hotkey);
    QFETCH(QPoint, click);

    FormFixture fx(hiddenMode());
    fx.control<tw::TRadioGroup>("chkLimit")->setItemIndex(orderKind);
    // 0x1234 differs from both registered identifiers, 0xC001 and 0xC002.
    const int id = hotkey == 1 ? fx->id1 : hotkey == 2 ? fx->id2 : 0x1234;
    fx.platform.pressHotkey(id);

    if (click.isNull()) {
        QVERIFY(fx.platform.clicks.empty());
        return;
    }
    // Exactly one click per press, so a key that also set off the other one's click would fail
    // here.
    QCOMPARE(fx.platform.clicks.size(), 1u);
    QCOMPARE(QPoint(fx.platform.clicks[0].x, fx.platform.clicks[0].y), click);
}

void TestHiddenMode::identifiersAreTestedIndependently() {
    // Two failed atoms leave both identifiers 0: one press then serves both.
    FormFixture fx(hiddenMode());
    fx->id1 = 0;
    fx->id2 = 0;
    // With both fields at 0 the identifier 0 matches twice, and the clicks come in the order buy,
    // then sell. Joining the two tests with an "else" would lose the second click.
    fx->WMHotKey(0);
    QCOMPARE(fx.platform.clicks.size(), 2u);
    QCOMPARE(fx.platform.clicks[0].x, 1450);
    QCOMPARE(fx.platform.clicks[1].x, 1600);
}

void TestHiddenMode::closeReleasesHotkeys_data() {
    QTest::addColumn<int>("id1");
    QTest::addColumn<int>("id2");
    QTest::addColumn<int>("atom1");
    QTest::addColumn<int>("atom2");

    QTest::newRow("atoms") << 0xC001 << 0xC002 << 0xC001 << 0xC002;
    // Deleting an atom takes the low 16 bits: 0x1C005 becomes 0xC005 and 0x7FFFC006 becomes
    // 0xC006. The hotkeys are still released under the full numbers.
    QTest::newRow("high bits dropped for the atoms") << 0x1C005 << 0x7FFFC006 << 0xC005 << 0xC006;
}

void TestHiddenMode::closeReleasesHotkeys() {
    QFETCH(int, id1);
    QFETCH(int, id2);
    QFETCH(int, atom1);
    QFETCH(int, atom2);

    FormFixture fx(hiddenMode());
    // Replaces the registered identifiers, which shows that closing reads the form's fields at
    // that moment.
    fx->id1 = id1;
    fx->id2 = id2;
    fx->show();
    QVERIFY(fx->close()); // never refused
    // Compares the whole lists, so each key must be released once, the first before the second.
    QCOMPARE(fx.platform.hotkeysUnregistered, std::vector<int>({id1, id2}));
    QCOMPARE(fx.platform.atomsDeleted, std::vector<int>({atom1, atom2}));
}

void TestHiddenMode::closeWithoutHiddenModeDoesNothing() {
    FormFixture fx;
    fx->show();
    bool canClose = true;
    // Asks the close handler directly and then closes the window as well, so the release code has
    // two chances to run and must use neither.
    fx->FormCloseQuery(fx.form.get(), canClose);
    QVERIFY(canClose);
    QVERIFY(fx->close());
    QVERIFY(fx.platform.hotkeysUnregistered.empty());
    QVERIFY(fx.platform.atomsDeleted.empty());
    QVERIFY(fx.platform.atomsAdded.isEmpty());
}

void TestHiddenMode::orderKindPane_data() {
    QTest::addColumn<QList<int>>("choices");
    QTest::addColumn<QString>("caption");

    QTest::newRow("market") << QList<int>{1} << QStringLiteral("Market order");
    // "Limit order" is also the caption at start-up, so going through market first is what proves
    // that choosing limit sets it.
    QTest::newRow("market, then limit") << QList<int>{1, 0} << QStringLiteral("Limit order");
}

void TestHiddenMode::orderKindPane() {
    QFETCH(QList<int>, choices);
    QFETCH(QString, caption);

    FormFixture fx(hiddenMode());
    for (int choice : choices) {
        // A user's click on the radio button, through the group's click event.
        auto* button = fx.control<tw::TRadioGroup>("chkLimit")->buttons()->button(choice);
        // The group returns null for an unknown number, and the click below would use that
        // pointer.
        QVERIFY(button);
        // A radio button reacts on its indicator and label only. A point near the left edge hits
        // it however wide the layout makes the button.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
        QCOMPARE(fx.control<tw::TRadioGroup>("chkLimit")->itemIndex(), choice);
    }
    QCOMPARE(fx.control<tw::TStatusPane>("txtLimitOrder")->caption(), caption);
    // Only the caption changes; the clicks read chkLimit at each press.
    QVERIFY(fx.platform.clicks.empty());
}

void TestHiddenMode::orderKindPaneKeepsCaptionWithoutChoice() {
    FormFixture fx(hiddenMode());
    // Moves the caption away from its start value; otherwise a kept caption and one set back to
    // "Limit order" would look alike.
    fx.control<tw::TRadioGroup>("chkLimit")->setItemIndex(1);
    // A separate group without a choice, handed over as the sender. The window's own group still
    // stands at market, and the handler must leave the caption alone when the sender's index is
    // -1.
    tw::TRadioGroup none(QStringLiteral("shortcut key to buy"),
                         {QStringLiteral("Limit Sale"), QStringLiteral("Market sale")});
    QCOMPARE(none.itemIndex(), -1);
    fx->chkLimitClick(&none);
    QCOMPARE(fx.control<tw::TStatusPane>("txtLimitOrder")->caption(),
             QStringLiteral("Market order"));
}

void TestHiddenMode::autoCopyLeavesOrderKindPane() {
    FormFixture fx(hiddenMode());
    // Goes through both copying choices and back to off, so a handler shared by mistake with the
    // order kind would show in the caption.
    for (int item : {1, 2, 0})
        fx.control<tw::TRadioGroup>("chkAutoCopy")->setItemIndex(item);
    QCOMPARE(fx.control<tw::TStatusPane>("txtLimitOrder")->caption(),
             QStringLiteral("Limit order"));
}

void TestHiddenMode::autoCopy_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("side");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QStringList>("copied");

    const QString price = QStringLiteral("9123.5");
    const QStringList once{price};
    // Item 1 copies the price of buys, item 2 that of sells and item 0 nothing. Upper and lower
    // case make no difference to the side.
    QTest::newRow("ask, Buy") << 1 << "Buy" << price << once;
    QTest::newRow("ask, BUY") << 1 << "BUY" << price << once;
    QTest::newRow("ask, buy") << 1 << "buy" << price << once;
    QTest::newRow("ask, Sell") << 1 << "Sell" << price << QStringList();
    QTest::newRow("bid, sell") << 2 << "sell" << price << once;
    QTest::newRow("bid, SeLL") << 2 << "SeLL" << price << once;
    QTest::newRow("bid, Buy") << 2 << "Buy" << price << QStringList();
    QTest::newRow("off, Buy") << 0 << "Buy" << price << QStringList();
    QTest::newRow("off, Sell") << 0 << "Sell" << price << QStringList();
    // The side must match as a whole word, and the next row shows that a trailing blank is not
    // trimmed either.
    QTest::newRow("ask, longer word") << 1 << "Buyer" << price << QStringList();
    QTest::newRow("ask, blank") << 1 << "Buy " << price << QStringList();
    QTest::newRow("ask, empty side") << 1 << "" << price << QStringList();
    // Full-width letters are not ASCII capitals.
    QTest::newRow("ask, full-width") << 1 << QStringLiteral("\uFF22uy") << price << QStringList();
    // The price is treated as text from end to end. Turned into a number and back, "1e5" would
    // come out differently.
    QTest::newRow("price text kept") << 1 << "Buy"
                                     << "1e5" << QStringList{u"1e5"_s};
    QTest::newRow("trailing zero kept") << 2 << "Sell"
                                        << "42000.50" << QStringList{u"42000.50"_s};
    // An empty price is still copied: the expected list holds one empty text, which is not the
    // same as an empty list.
    QTest::newRow("empty price") << 2 << "Sell"
                                 << "" << QStringList{QString()};
}

void TestHiddenMode::autoCopy() {
    QFETCH(int, item);
    QFETCH(QString, side);
    QFETCH(QString, price);
    QFETCH(QStringList, copied);

    FormFixture fx; // the auto-copy works without the hidden mode
    fx.control<tw::TRadioGroup>("chkAutoCopy")->setItemIndex(item);
    // Called directly, so side and price arrive exactly as written in the row, with no JSON reader
    // in between.
    fx->AutoCopyPrice(side, price);
    QCOMPARE(fx.platform.clipboard, copied);
}

void TestHiddenMode::autoCopyFromTradeMessages_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QList<QByteArray>>("messages");
    QTest::addColumn<QStringList>("copied");

    // The price is written without quotes, so the reader meets a JSON number. That is why 42000.50
    // comes out as "42000.5" here, while the direct call above keeps its trailing zero.
    const auto trade = [](const char* side, const char* price) -> QByteArray {
        return QByteArray(R"({"side":")") + side + R"(","size":10,"price":)" + price + "}";
    };
    // Joins several trades into one message; the rows depend on which of them comes first.
    const auto message = [](const QList<QByteArray>& trades) -> QByteArray {
        return R"({"table":"trade","action":"insert","data":[)" + trades.join(',') + "]}";
    };
    const QByteArray sellFirst = message({trade("Sell", "9000"), trade("Buy", "9001")});
    const QByteArray buyFirst = message({trade("Buy", "9001.25"), trade("Sell", "9000")});
    QTest::newRow("ask, first trade a buy")
        << 1 << QList<QByteArray>{buyFirst} << QStringList{u"9001.25"_s};
    // The first trade is a sell, so nothing is copied although a buy at 9001 follows in the same
    // message.
    QTest::newRow("ask, later buys not offered")
        << 1 << QList<QByteArray>{sellFirst} << QStringList();
    QTest::newRow("bid, first trade a sell")
        << 2 << QList<QByteArray>{sellFirst} << QStringList{u"9000"_s};
    // The reader's text form of the number, copied without change.
    QTest::newRow("bid, the reader's price text")
        << 2 << QList<QByteArray>{message({trade("Sell", "42000.50")})}
        << QStringList{u"42000.5"_s};
    QTest::newRow("off") << 0 << QList<QByteArray>{buyFirst, sellFirst} << QStringList();
    // The middle message begins with a sell and adds nothing, which leaves 9001.25 from the first
    // and 9002 from the last.
    QTest::newRow("ask, one copy per message")
        << 1 << QList<QByteArray>{buyFirst, sellFirst, message({trade("Buy", "9002")})}
        << QStringList{u"9001.25"_s, u"9002"_s};
}

void TestHiddenMode::autoCopyFromTradeMessages() {
    QFETCH(int, item);
    QFETCH(QList<QByteArray>, messages);
    QFETCH(QStringList, copied);

    FormFixture fx;
    fx.control<tw::TRadioGroup>("chkAutoCopy")->setItemIndex(item);
    // Chunks straight to the trade reader, as after the upgrade answer.
    fx->CanReceiveJson = true;
    tw::StreamSession& session = *fx->streamSession();
    // Together with the flag above this puts the session in its reading state without any
    // connection; both are set before the first chunk goes in.
    session.setReading(true);
    // Each message goes in as one complete chunk. The view points into the list's own bytes, which
    // stay alive through the loop.
    for (const QByteArray& chunk : messages)
        session.processIncoming({chunk.constData(), static_cast<std::size_t>(chunk.size())});
    QCOMPARE(fx.platform.clipboard, copied);
}

void TestHiddenMode::marketPricePane_data() {
    QTest::addColumn<int>("price");
    QTest::addColumn<QString>("copied");

    QTest::newRow("price") << 9123 << "9123";
    // The copy is plain digits, ready to paste into a number field.
    QTest::newRow("thousands, no separator") << 1234567 << "1234567";
    QTest::newRow("negative") << -5 << "-5";
    QTest::newRow("largest") << 2147483647 << "2147483647";
    // Written as a subtraction because 2147483648 does not fit an int, and the minus sign is
    // applied only after the literal is read.
    QTest::newRow("smallest") << int(-2147483647 - 1) << "-2147483648";
}

void TestHiddenMode::marketPricePane() {
    QFETCH(int, price);
    QFETCH(QString, copied);

    FormFixture fx;
    fx->LastMarketPrice = price;
    // Without a given position the click lands in the middle of the pane. It goes through the real
    // mouse event, so the pane's connection to the handler is tested too.
    QTest::mouseClick(fx.control<tw::TStatusPane>("TxtMarketPrice"), Qt::LeftButton);
    QCOMPARE(fx.platform.clipboard, QStringList{copied});
}

void TestHiddenMode::marketPricePaneBeforeAnyPrice() {
    FormFixture fx;
    // Before the first trade the stored price is 0, and the pane copies "0" instead of leaving the
    // clipboard alone.
    fx->TxtMarketPriceClick(fx.control<tw::TStatusPane>("TxtMarketPrice"));
    QCOMPARE(fx.platform.clipboard, QStringList{u"0"_s});
}

QTEST_MAIN(TestHiddenMode)
#include "tst_hidden_mode.moc"
