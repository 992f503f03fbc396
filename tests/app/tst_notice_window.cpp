// SPDX-License-Identifier: GPL-3.0-or-later
// The first-start notice in the window and the trading keys' pane: shown,
// read by a screen reader, dismissed for good, back when the keys come on.

#include "EventListModel.h"
#include "FileContents.h"
#include "FirstStartNotice.h"
#include "FormFixture.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QLabel>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using tw::test::FormFixture;
using tw::test::FormOptions;

namespace {

// By default the settings are empty and the trading keys off. Putting credits.txt in the working
// directory is what turns the keys on, and the flag set in configure asks for the notice.
FormOptions withNotice(QByteArray ini = {}, bool keys = false) {
    FormOptions options;
    options.iniText = std::move(ini);
    if (keys)
        options.filesInWorkingDir << u"credits.txt"_s;
    options.configure = [](tw::AppConfig& config) { config.firstStartNotice = true; };
    return options;
}

// Gives null when the window has no such widget. The tests take null and a hidden widget alike as
// no notice shown.
tw::FirstStartNotice* noticeOf(const FormFixture& fx) {
    return fx->findChild<tw::FirstStartNotice*>(u"FirstStartNotice"_s);
}

// An object without an accessible interface gives an empty string, so the comparison fails with a
// readable message instead of a crash.
QString accessibleText(QObject* object, QAccessible::Text kind) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(kind) : QString();
}

} // namespace

// A later start is played by reading the settings file the first window wrote and building a
// second window from that text.
class TestNoticeWindow : public QObject {
    Q_OBJECT
private slots:
    void firstStartShowsTheNoticeWithoutARow();
    void dismissedForGood();
    void backWhenTheTradingKeysComeOn();
    void orderKindPaneNamesTheFileAndTheKeys();
    void noTradingKeysNoTooltip();
};

// Two windows are compared, one with the notice and one without, so the event count needs no fixed
// number.
void TestNoticeWindow::firstStartShowsTheNoticeWithoutARow() {
    FormOptions options = withNotice();
    options.listenerDown = true;
    FormFixture fx(options);
    FormFixture without;
    tw::FirstStartNotice* notice = noticeOf(fx);
    QVERIFY(notice && !notice->isHidden());
    const QString text = notice->text();
    for (const QString& part : {u"follows BitMEX XBTUSD"_s, u"\"Markets…\""_s,
                                u"Desktop notifications are off"_s, u"port 0"_s})
        QVERIFY2(text.contains(part), qPrintable(text));
    QVERIFY(!text.contains(u"Trading keys"_s));
    // Not an event row: the list holds what it holds without the notice.
    QCOMPARE(fx->eventList().count(), without->eventList().count());
    QVERIFY(!noticeOf(without) || noticeOf(without)->isHidden());
    // A screen reader reads its name, its text and the button.
    QCOMPARE(accessibleText(notice, QAccessible::Name), u"First start notice"_s);
    // The notice has a short name and carries its full text as the description, while the label
    // inside it gives that text as its name.
    QCOMPARE(accessibleText(notice, QAccessible::Description), text);
    QCOMPARE(accessibleText(notice->findChild<QLabel*>(u"txtNotice"_s), QAccessible::Name), text);
    auto* dismiss = notice->findChild<QPushButton*>(u"btnDismissNotice"_s);
    QCOMPARE(accessibleText(dismiss, QAccessible::Name), u"Dismiss"_s);
    QCOMPARE(accessibleText(dismiss, QAccessible::Description), u"Hides this notice for good"_s);
}

// Goes through a real mouse click on the button, then the file, then a second window.
void TestNoticeWindow::dismissedForGood() {
    const QByteArray ini = "[default]\nautoconnect=0\n";
    FormFixture fx(withNotice(ini));
    tw::FirstStartNotice* notice = noticeOf(fx);
    QVERIFY(notice && !notice->isHidden());
    QTest::mouseClick(notice->findChild<QPushButton*>(u"btnDismissNotice"_s), Qt::LeftButton);
    QVERIFY(notice->isHidden());
    // Remembered at once; [default] stays as it was.
    const QByteArray after = tw::test::fileContents(fx.settingsPath());
    // An exact comparison: the click adds a [window] section with one key and changes nothing else
    // in the file.
    QCOMPARE(after, ini + "[window]\nnoticeDismissed=1\n");

    FormFixture next(withNotice(after));
    QVERIFY(!noticeOf(next) || noticeOf(next)->isHidden());
}

// The notice was dismissed while the keys were off. That does not cover the keys, so it returns
// once they are on, and dismissing it again has to silence it with the keys on too.
void TestNoticeWindow::backWhenTheTradingKeysComeOn() {
    const QByteArray dismissed = "[window]\nnoticeDismissed=1\n";
    FormFixture fx(withNotice(dismissed, true));
    tw::FirstStartNotice* notice = noticeOf(fx);
    QVERIFY(notice && !notice->isHidden());
    QVERIFY2(notice->text().contains(u"Trading keys are on because "_s + fx.dir.path() +
                                     u"/credits.txt exists"_s),
             qPrintable(notice->text()));
    QTest::mouseClick(notice->findChild<QPushButton*>(u"btnDismissNotice"_s), Qt::LeftButton);
    const QByteArray after = tw::test::fileContents(fx.settingsPath());
    // The second dismissal adds a key of its own beside the first, and the next window, with the
    // keys still on, shows no notice.
    QCOMPARE(after, "[window]\nnoticeDismissed=1\nnoticeTradingKeys=1\n");
    FormFixture next(withNotice(after, true));
    QVERIFY(!noticeOf(next) || noticeOf(next)->isHidden());
}

// The tooltip has to name the file that turned the keys on and the positions they click, and must
// follow the chosen order kind.
void TestNoticeWindow::orderKindPaneNamesTheFileAndTheKeys() {
    FormOptions options;
    options.filesInWorkingDir << u"credits.txt"_s;
    FormFixture fx(options);
    auto* pane = fx.control<tw::TStatusPane>("txtLimitOrder");
    auto* group = fx.control<tw::TRadioGroup>("chkLimit");
    const QString file = fx.dir.path() + u"/credits.txt"_s;
    // Choice 0 comes twice so that going back is tested too: the height goes from 600 to 550 and
    // back to 600, while 1450 and 1600 stay the same.
    for (const auto& [choice, y] : {std::pair{0, 600}, std::pair{1, 550}, std::pair{0, 600}}) {
        QAbstractButton* button = group->buttons()->button(choice);
        // Clicks near the left edge at half height, where the round mark is. The middle of a wide
        // radio button can lie outside the part that reacts to clicks.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
        const QString text = pane->toolTip();
        QVERIFY2(text.contains(u"Trading keys are on because "_s + file + u" exists"_s),
                 qPrintable(text));
        QVERIFY2(text.contains(u"Alt+B clicks the left mouse button at screen position 1450,"_s +
                               QString::number(y) + u" and Alt+S at 1600,"_s + QString::number(y)),
                 qPrintable(text));
        QCOMPARE(accessibleText(pane, QAccessible::Description), text);
        QCOMPARE(group->toolTip(), text);
    }
    // The pane's caption and the clicks are as the mode has them.
    QCOMPARE(pane->caption(), u"Limit order"_s);
    QCOMPARE(accessibleText(pane, QAccessible::Name), u"Limit order"_s);
    // Choosing an order kind three times must not click on the screen.
    QVERIFY(fx.platform.clicks.empty());
    // Two hotkeys, Alt+B and Alt+S, still two after three changes: changing the kind registers no
    // more of them.
    QCOMPARE(fx.platform.hotkeysRegistered.size(), std::size_t{2});
}

// The fixture has no credits.txt here, so the keys are off; the pane is hidden and holds no text
// about them.
void TestNoticeWindow::noTradingKeysNoTooltip() {
    FormFixture fx;
    QVERIFY(fx.control<tw::TStatusPane>("txtLimitOrder")->isHidden());
    QVERIFY(fx.control<tw::TStatusPane>("txtLimitOrder")->toolTip().isEmpty());
}

QTEST_MAIN(TestNoticeWindow)
#include "tst_notice_window.moc"
