// SPDX-License-Identifier: GPL-3.0-or-later
#include "EventListModel.h"
#include "EventListView.h"
#include "FormFixture.h"
#include "VCDProgress.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

using tw::test::FormFixture;
using tw::test::FormOptions;

// Each test builds its own form through FormFixture, looks controls up by object name, drives them
// by handler calls or state changes, and compares what the window then reports. One test works on
// an EventListModel alone, without a window. Slots ending in _data supply rows, and QtTest runs
// the test of the same name once per row, so every row gets a fresh form too. Settings text,
// working-directory files and config changes go into FormOptions before the fixture is
// constructed. The class has no data members, so no test relies on what another left behind.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void firstRunShowsTheWindowAsBuilt();
    void listenerStatusRow_data();
    void listenerStatusRow();
    void missingSoundsRow_data();
    void missingSoundsRow();
    void captionsAndObjectNames();
    void compactModeTwiceRestoresTheMinimumHeight();
    void rowsAddedWhileCompactStay();
    void clearListEmptiesEverything();
    void pricePaneReturnsToTheLeftEnd();
    void checkBoxRunsItsHandlerOnlyOnChange();
    void windowOptions();
    void onlyTheReferralAndDonateButtonsAreBold();
    void timersArePreciseWithTheirIntervals_data();
    void timersArePreciseWithTheirIntervals();
    void eventRowsAreNewestFirstWithUpToFourSubItems();
    void replaySaysSoInStatusTitleAndConnect_data();
    void replaySaysSoInStatusTitleAndConnect();
};

// Uses the fixture's default options, so the values below are what the form has before any control
// is touched. The test never saves, which the check for a missing settings file relies on.
void TestMainWindow::firstRunShowsTheWindowAsBuilt() {
    FormFixture fx;
    QCOMPARE(fx->windowTitle(), QStringLiteral("Tidewatch " TW_VERSION));
    QCOMPARE(fx.control<QStackedWidget>("MainPageControl")->currentIndex(), 0);
    // isHidden() rather than isVisible(): a child is visible only once its window is on screen,
    // and this test never shows the form. isHidden() tells whether the pane itself has been
    // hidden.
    QVERIFY(!fx.control<tw::TStatusPane>("TxtMarketPrice")->isHidden());
    QCOMPARE(fx.control<tw::TStatusPane>("TxtMarketPrice")->caption(),
             QStringLiteral("Market Price : $0"));
    QCOMPARE(fx->BullBuy, 50);
    // The gauge starts at its midpoint: 500 of 1000 is one half, in step with BullBuy at 50.
    QCOMPARE(fx.control<TVCDProgress>("BullGauge")->ProgressPosition(), 500);
    QCOMPARE(fx.control<TVCDProgress>("BullGauge")->ProgressMax(), 1000);
    QVERIFY(!fx.control<tw::TComboBox>("txtCOuples")->isEnabled());
    QCOMPARE(fx.control<tw::TComboBox>("txtCOuples")->currentText(), QStringLiteral("XBTUSD"));
    QCOMPARE(fx->minimumWidth(), 722);
    QCOMPARE(fx->minimumHeight(), 334);
    QCOMPARE(fx.control<tw::TStatusBar>("Statusbar")->Tag, 0);
    // Monitor state starts at zero.
    QCOMPARE(fx->TotalPurchaseBuys, 0u);
    QCOMPARE(fx->LastMarketPrice, 0);
    QVERIFY(!fx->WhaleTrigger && !fx->PurchaseTimerActive && !fx->RiskyFunctions);
    // No settings file appears until the first save.
    QVERIFY(!QFile::exists(fx.settingsPath()));
    QVERIFY(fx.control<tw::TRadioGroup>("chkLimit")->isHidden());
    QVERIFY(fx.control<tw::TStatusPane>("txtReplay")->isHidden());
}

// The sub-items are compared as a whole list, so the empty columns and the trailing space in "for
// alerts " are part of the expected result.
void TestMainWindow::listenerStatusRow_data() {
    QTest::addColumn<bool>("down");
    QTest::addColumn<QStringList>("subItems");
    QTest::newRow("listening") << false
                               << QStringList{"Socket", "listening", "for alerts ", "on port 0"};
    QTest::newRow("down") << true
                          << QStringList{"Socket error", "", "", "Unable to listen on port 0"};
}

void TestMainWindow::listenerStatusRow() {
    QFETCH(bool, down);
    QFETCH(QStringList, subItems);
    FormOptions options;
    options.listenerDown = down;
    options.iniText = "[default]\nautoconnect=0\n";
    FormFixture fx(options);
    const tw::EventListModel& list = fx->eventList();
    // A count of exactly one also proves that nothing else adds a row at start-up with these
    // options.
    QCOMPARE(list.count(), 1);
    QCOMPARE(list.row(0).subItems, subItems);
    QVERIFY(!list.row(0).caption.isEmpty());
}

// The "options" text is appended behind "[default]" and "autoconnect=0", so each line of it must
// be a complete key=value entry ending in a newline.
void TestMainWindow::missingSoundsRow_data() {
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<QStringList>("files"); // in the working directory
    QTest::addColumn<QString>("missing");   // empty: no row
    // This order matters only to the "one missing" row, which cuts off the front. The expected
    // text has its own order: levels 1 to 5, Bull before Bear, then long and short.
    QStringList all{"long.wav", "short.wav"};
    for (int level = 1; level <= 5; ++level)
        all << QStringLiteral("Level%1Bull.wav").arg(level)
            << QStringLiteral("Level%1Bear.wav").arg(level);
    QTest::newRow("all there") << QByteArray() << all << QString();
    QTest::newRow("none there")
        << QByteArray() << QStringList()
        << "Level1Bull.wav, Level1Bear.wav, Level2Bull.wav, Level2Bear.wav, Level3Bull.wav, "
           "Level3Bear.wav, Level4Bull.wav, Level4Bear.wav, Level5Bull.wav, Level5Bear.wav, "
           "long.wav, short.wav";
    // mid(1) drops the first name, long.wav, and keeps the other eleven files, so exactly that one
    // name must be reported.
    QTest::newRow("one missing") << QByteArray() << QStringList(all.mid(1)) << "long.wav";
    // noaudio=1 takes the ten level sounds out of the report but leaves the two signal sounds,
    // which have switches of their own.
    QTest::newRow("muted: the signals still sound")
        << QByteArray("noaudio=1\n") << QStringList() << "long.wav, short.wav";
    // Levels 1 to 4 and both signals are off. Level 5 is not mentioned and counts as on, so only
    // its two files are reported.
    QTest::newRow("only what is switched on")
        << QByteArray("noaudio=0\nalert1=0\nalert2=0\nalert3=0\nalert4=0\nalertLong=0\n"
                      "alertShort=0\n")
        << QStringList() << "Level5Bull.wav, Level5Bear.wav";
    // noaudio covers the levels and the two switches cover the signals. No sound is left that
    // could be missed, so no row may appear even though the directory has no files.
    QTest::newRow("everything off")
        << QByteArray("noaudio=1\nalertLong=0\nalertShort=0\n") << QStringList() << QString();
}

void TestMainWindow::missingSoundsRow() {
    QFETCH(QByteArray, options);
    QFETCH(QStringList, files);
    QFETCH(QString, missing);
    FormOptions form;
    form.iniText = "[default]\nautoconnect=0\n" + options;
    form.filesInWorkingDir = files;
    form.configure = [](tw::AppConfig& config) { config.reportMissingSounds = true; };
    FormFixture fx(form);
    // Collects every matching row instead of stopping at the first, so a report made twice would
    // fail the size check below.
    QList<QStringList> rows;
    for (int i = 0; i < fx->eventList().count(); ++i)
        if (fx->eventList().row(i).subItems.value(0) == u"Sounds missing")
            rows << fx->eventList().row(i).subItems;
    if (missing.isEmpty()) {
        QCOMPARE(rows, QList<QStringList>());
    } else {
        // QCOMPARE leaves the test function when it fails, so first() is never reached on an empty
        // list.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first(),
                 QStringList({"Sounds missing", "", "",
                              missing + QStringLiteral(" not found; those alerts stay silent")}));
    }
}

void TestMainWindow::captionsAndObjectNames() {
    FormFixture fx;
    // Returns a marker text for a button that is not found, so a renamed object fails the
    // comparison with its name shown instead of crashing on a null pointer.
    const auto text = [&](const char* name) {
        auto* b = fx->findChild<QAbstractButton*>(QString::fromLatin1(name));
        return b ? b->text() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
    };
    QCOMPARE(text("RzButton1"), QStringLiteral("Save && Go Back")); // shows as one "&"
    QCOMPARE(text("btnConnect"), QStringLiteral("Connect"));
    QCOMPARE(text("Button3"), QStringLiteral("Preferences"));
    QCOMPARE(text("RzButton3"), QStringLiteral("Clear list"));
    QCOMPARE(text("btnToggle"), QStringLiteral("Reverse"));
    QCOMPARE(text("cmdExpand"), QStringLiteral("Expand"));
    QCOMPARE(text("ChkLevel5"),
             QStringLiteral("Alert level 5 God level orders. everything above 8.5M"));
    const QAbstractItemModel* model = fx.control<tw::EventListView>("LstMarketSentiment")->model();
    QStringList headers;
    for (int c = 0; c < model->columnCount(); ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"Event time", "Round time", "Contracts bought", "Contracts sold",
                                   "Sentiment"}));
    // The handler is called directly; page 1 of the stack must then be the current one, where a
    // new form starts on page 0.
    fx->Button3Click(fx.control<QPushButton>("Button3"));
    QCOMPARE(fx.control<QStackedWidget>("MainPageControl")->currentIndex(), 1);
}

// Follows one window through 900x500, compact at 85 high, enlarged to 200, and back. Expanding
// returns to the built height of 334, not to the earlier 500, while the width of 900 is kept.
void TestMainWindow::compactModeTwiceRestoresTheMinimumHeight() {
    FormFixture fx;
    fx->show();
    fx->resize(900, 500);
    fx->cmdExpandClick(fx.control<QPushButton>("cmdExpand"));
    QCOMPARE(fx.control<tw::TStatusBar>("Statusbar")->Tag, 1);
    QCOMPARE(fx->height(), 85);
    // The minimum has to fall together with the height: Qt would not let the window shrink to 85
    // while its minimum was still 334.
    QCOMPARE(fx->minimumHeight(), 85);
    QCOMPARE(fx->minimumWidth(), 722);
    QVERIFY(fx.control<QStackedWidget>("MainPageControl")->isHidden());
    // The user may still enlarge it; the status bar fills the window.
    fx->resize(900, 200);
    // Layout changes may need a turn of the event loop, hence the polling. With the window 200
    // high, more than 150 shows that the bar has grown with it.
    QTRY_VERIFY_WITH_TIMEOUT(fx.control<tw::TStatusBar>("Statusbar")->height() > 150, 2000);
    fx->cmdExpandClick(fx.control<QPushButton>("cmdExpand"));
    QCOMPARE(fx.control<tw::TStatusBar>("Statusbar")->Tag, 0);
    QCOMPARE(fx->height(), 334);
    QCOMPARE(fx->minimumHeight(), 334);
    QCOMPARE(fx->width(), 900);
    QVERIFY(!fx.control<QStackedWidget>("MainPageControl")->isHidden());
    QCOMPARE(fx.control<QPushButton>("cmdExpand")->text(), QStringLiteral("Expand"));
}

void TestMainWindow::rowsAddedWhileCompactStay() {
    FormFixture fx;
    fx->cmdExpandClick(fx.control<QPushButton>("cmdExpand"));
    // Counted after going compact, so rows already in the list do not matter; only the one added
    // next may make the difference.
    const int before = fx->eventList().count();
    fx->AddEventRowNow({QStringLiteral("a")});
    fx->cmdExpandClick(fx.control<QPushButton>("cmdExpand"));
    QCOMPARE(fx->eventList().count(), before + 1);
    QCOMPARE(fx->eventList().row(0).subItems, QStringList{QStringLiteral("a")});
}

void TestMainWindow::clearListEmptiesEverything() {
    FormFixture fx;
    fx->AddEventRowNow({QStringLiteral("x")});
    fx->RzButton3Click(fx.control<QPushButton>("RzButton3"));
    QCOMPARE(fx->eventList().count(), 0);
    // Adding a row afterwards shows that the cleared list still works and that no old row comes
    // back. An empty sub-item list is valid; the caption alone makes a row.
    fx->AddEventRow(QStringLiteral("caption"), {});
    QCOMPARE(fx->eventList().count(), 1);
    QCOMPARE(fx->eventList().row(0).caption, QStringLiteral("caption"));
}

void TestMainWindow::pricePaneReturnsToTheLeftEnd() {
    FormFixture fx;
    QHBoxLayout* row = fx.control<tw::TStatusBar>("Statusbar")->row();
    // The box works opposite to its object name: unchecked hides the price pane, checked shows it.
    fx.control<tw::TCheckBox>("chkDontDisplayMarketPrice")->setChecked(false);
    QVERIFY(fx.control<tw::TStatusPane>("TxtMarketPrice")->isHidden());
    // Even if something moved it, showing it again puts it first.
    row->removeWidget(fx.control<tw::TStatusPane>("TxtMarketPrice"));
    // addWidget() appends, so the pane now sits behind the others. Index 0 at the end can
    // therefore only come from the handler putting it back.
    row->addWidget(fx.control<tw::TStatusPane>("TxtMarketPrice"));
    fx.control<tw::TCheckBox>("chkDontDisplayMarketPrice")->setChecked(true);
    QVERIFY(!fx.control<tw::TStatusPane>("TxtMarketPrice")->isHidden());
    QCOMPARE(row->indexOf(fx.control<tw::TStatusPane>("TxtMarketPrice")), 0);
}

void TestMainWindow::checkBoxRunsItsHandlerOnlyOnChange() {
    FormFixture fx;
    QVERIFY(!fx.control<tw::TCheckBox>("chkTransparency")->isChecked());
    // The handler is the only thing that changes the opacity; prove it does not
    // run when the box is set to the state it has.
    fx->setWindowOpacity(0.5);
    // Read back rather than compared with 0.5, because Qt keeps the opacity in steps of 1/255: 0.5
    // becomes 127/255, about 0.498.
    const qreal marked = fx->windowOpacity();
    fx.control<tw::TCheckBox>("chkTransparency")->setChecked(false);
    QCOMPARE(fx->windowOpacity(), marked);
    fx.control<tw::TCheckBox>("chkTransparency")->setChecked(true);
    // 200/255 is about 0.784; the tolerance absorbs the rounding to whole steps.
    QVERIFY(qAbs(fx->windowOpacity() - 200.0 / 255.0) < 0.01);
    fx.control<tw::TCheckBox>("chkTransparency")->click(); // a user click runs it too
    QCOMPARE(fx->windowOpacity(), 1.0);
}

void TestMainWindow::windowOptions() {
    FormFixture fx;
    fx->show();
    fx.control<tw::TCheckBox>("chkStayOnTop")->setChecked(true);
    QVERIFY(fx->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Changing window flags hides a widget in Qt, so the handler has to show the window again.
    QVERIFY(fx->isVisible()); // still shown after the flag change
    fx.control<tw::TCheckBox>("chkStayOnTop")->setChecked(false);
    QVERIFY(!fx->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // No tray here: hiding would leave nothing to bring the window back, so
    // "Hide on minimize" minimises as usual (the X tray test covers a tray).
    QVERIFY(!fx.control<QSystemTrayIcon>("MyTrayicon")->isVisible());
    fx.control<tw::TCheckBox>("chkHideOnMinimize")->setChecked(true);
    fx->showMinimized();
    // The wait gives a hide queued for the event loop time to happen; without it the visibility
    // check could pass too early. A minimised window still counts as visible in Qt, a hidden one
    // does not.
    QTest::qWait(50);
    QVERIFY(fx->isMinimized());
    QVERIFY(fx->isVisible());
    fx.control<tw::TCheckBox>("chkHideOnMinimize")->setChecked(false);
    fx->showNormal();
    fx->showMinimized();
    QTest::qWait(50);
    QVERIFY(fx->isVisible());

    fx.control<tw::TCheckBox>("chkShowPriceTaskbar")->setChecked(true);
    // A title set by hand plays the part of a price; unticking the box must bring the program's
    // caption back.
    fx->setWindowTitle(QStringLiteral("9124.5"));
    fx.control<tw::TCheckBox>("chkShowPriceTaskbar")->setChecked(false);
    QCOMPARE(fx->windowTitle(), QStringLiteral("Tidewatch " TW_VERSION));
}

void TestMainWindow::onlyTheReferralAndDonateButtonsAreBold() {
    FormFixture fx;
    QVERIFY(fx.control<QPushButton>("Button8")->font().bold());
    QVERIFY(fx.control<QPushButton>("Button7")->font().bold());
    QVERIFY(fx.control<QPushButton>("Button2")->font().bold());
    QVERIFY(!fx.control<QPushButton>("Button3")->font().bold());
    QVERIFY(!fx.control<QPushButton>("btnConnect")->font().bold());
}

void TestMainWindow::timersArePreciseWithTheirIntervals_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("interval");
    QTest::newRow("reconnect delay") << "BitmexReconnect" << 10000;
    QTest::newRow("whale window countdown") << "PurchaseCounter" << 1200;
}

// Timers are found by object name. With a precise type, the 10000 ms delay cannot fire at 9500 ms,
// as a coarse timer's 5 % would allow. Neither may run at start-up, and once started both repeat
// until stopped.
void TestMainWindow::timersArePreciseWithTheirIntervals() {
    QFETCH(QString, name);
    QFETCH(int, interval);
    FormOptions options;
    options.iniText = "[default]\nautoconnect=0\n";
    FormFixture fx(options);
    const auto* timer = fx->findChild<QTimer*>(name);
    QVERIFY(timer);
    QCOMPARE(timer->interval(), interval);
    // A coarse timer may fire up to 5 % early.
    QCOMPARE(timer->timerType(), Qt::PreciseTimer);
    QVERIFY(!timer->isActive());
    QVERIFY(!timer->isSingleShot());
}

// Column 0 is the caption and column n the nth sub-item. Of the five given to "second" the fifth
// is dropped, and a column without a sub-item, such as column 4 of "first", reads as an empty
// string.
void TestMainWindow::eventRowsAreNewestFirstWithUpToFourSubItems() {
    tw::EventListModel model;
    model.insertTop(QStringLiteral("first"), {QStringLiteral("1")});
    model.insertTop(QStringLiteral("second"), {"a", "b", "c", "d", "e"});
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.row(0).caption, QStringLiteral("second"));
    QCOMPARE(model.row(0).subItems.size(), 4);
    QCOMPARE(model.data(model.index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("first"));
    QCOMPARE(model.data(model.index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("1"));
    QCOMPARE(model.data(model.index(1, 4), Qt::DisplayRole).toString(), QString());
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
}

void TestMainWindow::replaySaysSoInStatusTitleAndConnect_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("recorded file")
        << QStringLiteral(TW_TEST_DATA_DIR "/exchange/trade_messages.jsonl");
    // This path is 221 characters long, enough to test the pane's width limit. It also shows that
    // the replay marks do not depend on the file being readable.
    QTest::newRow("long path that cannot be read")
        << QStringLiteral("/nowhere/") + QString(200, u'd') + QStringLiteral("/session.txt");
}

void TestMainWindow::replaySaysSoInStatusTitleAndConnect() {
    QFETCH(QString, file);
    FormOptions options;
    options.configure = [&](tw::AppConfig& config) {
        config.replayFile = file.toStdString();
        config.replaySpeed = 0.0;
    };
    FormFixture fx(options);
    const QString status = QStringLiteral("Replay: ") + file;
    auto* pane = fx.control<tw::TStatusPane>("txtReplay");
    QVERIFY(!pane->isHidden());
    // caption() and the tooltip must both hold the full path, even when the pane is too narrow to
    // show it.
    QCOMPARE(pane->caption(), status);
    QCOMPARE(pane->toolTip(), status);
    QVERIFY(pane->width() <= 300); // a long path is shortened in the middle
    QCOMPARE(fx->windowTitle(), QStringLiteral("Tidewatch " TW_VERSION " [replay]"));

    // Connect stays off, whatever the stream's handlers ask for.
    auto* connectButton = fx.control<QPushButton>("btnConnect");
    QVERIFY(!connectButton->isEnabled());
    // Asks for the button to be enabled, as a stream handler might; during a replay the request
    // must have no effect.
    fx->setConnectEnabled(nullptr, true);
    QVERIFY(!connectButton->isEnabled());

    // The price in the title carries the mark too; switching it off puts
    // the program's own caption back, still marked.
    fx.control<tw::TCheckBox>("chkShowPriceTaskbar")->setChecked(true);
    fx->showCaptionPrice("9124.5");
    // Pushes the pending price out to the title; the comparison after it polls, so a change that
    // arrives a little later still counts.
    fx->flushDisplay();
    QTRY_COMPARE(fx->windowTitle(), QStringLiteral("9124.5 [replay]"));
    fx.control<tw::TCheckBox>("chkShowPriceTaskbar")->setChecked(false);
    QCOMPARE(fx->windowTitle(), QStringLiteral("Tidewatch " TW_VERSION " [replay]"));
}

// Supplies main() with a QApplication and runs the slots. The .moc include has to follow because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
