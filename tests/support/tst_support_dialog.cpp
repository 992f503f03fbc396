// SPDX-License-Identifier: GPL-3.0-or-later
// The support dialog, the "Donate" button's way of showing it, and the
// referral buttons, against the recording platform.

#include "FormFixture.h"
#include "SupportValues.h"
#include "Unit2.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;
using tw::test::FormFixture;

namespace {

// Test values only: nothing that could pass for a real receiving address.
tw::SupportValues testValues() {
    // Filled by position, so the order must follow the fields of SupportValues; they are all
    // strings, and a swap would compile. The blanks in the second value show whether copying
    // alters it.
    return {u"eth-test-value-0001"_s,   u"btc test value 0002"_s, u"dot-test-value-0003"_s,
            u"maker@example.invalid"_s, u"BYBIT-TEST"_s,          u"BINANCE-TEST"_s};
}

QFont fontOf(const QWidget* w) {
    return w->font();
}

} // namespace

// Drives the dialog in two ways. Most tests build it directly on a RecordingPlatform, which keeps
// clipboard texts and addresses in lists instead of passing them to the desktop. The others go
// through the main form of FormFixture, because hiding, centring and freeing happen there. In each
// test the platform is declared before the dialog, so it outlives the dialog that refers to it.
class TestSupportDialog : public QObject {
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void window();
    void texts();
    void unsetValues();
    void copyButtons_data();
    void copyButtons();
    void donateShowsDialogsOneAfterAnother();
    void programKeepsRunningAfterDialog_data();
    void programKeepsRunningAfterDialog();
    void referralButtons_data();
    void referralButtons();
};

void TestSupportDialog::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("fontPixels");

    QTest::newRow("Label1") << "Label1" << QRect(24, 16, 450, 23) << 19;
    QTest::newRow("txteth") << "txteth" << QRect(24, 45, 505, 31) << 19;
    QTest::newRow("Button1") << "Button1" << QRect(535, 45, 75, 25) << 11;
    QTest::newRow("Label2") << "Label2" << QRect(24, 82, 67, 23) << 19;
    QTest::newRow("txtbtc") << "txtbtc" << QRect(24, 111, 505, 31) << 19;
    QTest::newRow("btnbtc") << "btnbtc" << QRect(535, 111, 75, 25) << 11;
    QTest::newRow("Label4") << "Label4" << QRect(24, 148, 84, 23) << 19;
    QTest::newRow("txtdot") << "txtdot" << QRect(24, 177, 609, 31) << 19;
    QTest::newRow("btndot") << "btndot" << QRect(640, 177, 75, 23) << 11;
    QTest::newRow("Label3") << "Label3" << QRect(24, 214, 342, 13) << 11;
    // The panel leaves 3 pixels free on the right and at the bottom of the 723 by 284 dialog: 723
    // - 3 - 717 and 284 - 234 - 47.
    QTest::newRow("RzPanel2") << "RzPanel2" << QRect(3, 234, 717, 47) << 11;
    // Relative to RzPanel2, its parent, not to the dialog; window() checks that parent.
    QTest::newRow("Button2") << "Button2" << QRect(552, 5, 160, 37) << 11;
}

void TestSupportDialog::layout() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(int, fontPixels);

    tw::RecordingPlatform platform;
    TfrmSupport dialog(nullptr, platform, testValues());
    auto* w = dialog.findChild<QWidget*>(name);
    QVERIFY(w);
    if (qobject_cast<QLabel*>(w)) {
        // Labels grow with their text where the substitute font runs wider.
        QCOMPARE(w->pos(), geometry.topLeft());
        QCOMPARE(w->height(), geometry.height());
        QVERIFY(w->width() >= geometry.width());
        QVERIFY(w->width() >= w->sizeHint().width());
    } else {
        QCOMPARE(w->geometry(), geometry);
    }
    // QFont::family() returns the family asked for, not the one substituted for it, so this also
    // holds on machines without Tahoma.
    QCOMPARE(fontOf(w).family(), u"Tahoma"_s);
    QCOMPARE(fontOf(w).pixelSize(), fontPixels);
    // Labels and edit fields are expected in bold, buttons and the panel not; one expression
    // covers every row of the table.
    QCOMPARE(fontOf(w).bold(), qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w));
}

void TestSupportDialog::window() {
    tw::RecordingPlatform platform;
    TfrmSupport dialog(nullptr, platform, testValues());
    QCOMPARE(dialog.windowTitle(), u"Tidewatch"_s);
    QCOMPARE(dialog.size(), QSize(723, 284));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize()); // not resizable
    QVERIFY(dialog.windowFlags().testFlag(Qt::Tool));
    QVERIFY(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(dialog.font().pixelSize(), 11);
    // Button2's geometry in layout_data() is given in the panel's coordinates and is only right
    // with this parent.
    QCOMPARE(dialog.Button2->parentWidget(), dialog.RzPanel2);
    for (QLineEdit* edit : {dialog.txteth, dialog.txtbtc, dialog.txtdot})
        QVERIFY(edit->isReadOnly());
}

void TestSupportDialog::texts() {
    tw::RecordingPlatform platform;
    TfrmSupport dialog(nullptr, platform, testValues());
    QCOMPARE(dialog.Label1->text(), u"Ethereum - ETH / ETC or other binance tokens."_s);
    QCOMPARE(dialog.Label2->text(), u"Bitcoin"_s);
    QCOMPARE(dialog.Label4->text(), u"Polkadot"_s);
    QCOMPARE(dialog.Label3->text(),
             u"Other coins can contact me for address at maker@example.invalid"_s);
    QCOMPARE(dialog.Label3->font().pixelSize(), 11);
    QVERIFY(dialog.Label3->font().bold());
    QCOMPARE(dialog.Label3->pos(), QPoint(24, 214));
    for (QPushButton* b : {dialog.Button1, dialog.btnbtc, dialog.btndot})
        QCOMPARE(b->text(), u"Clipboard"_s);
    QCOMPARE(dialog.Button2->text(), u"Close"_s);
    QCOMPARE(dialog.txteth->text(), u"eth-test-value-0001"_s);
    QCOMPARE(dialog.txtbtc->text(), u"btc test value 0002"_s);
    QCOMPARE(dialog.txtdot->text(), u"dot-test-value-0003"_s);
}

void TestSupportDialog::unsetValues() {
    tw::RecordingPlatform platform;
    // Empty values stand for a build in which nothing was configured; the dialog then shows a
    // placeholder in each field and inside the sentence of Label3.
    TfrmSupport dialog(nullptr, platform, tw::SupportValues{});
    const QString notSet = u"not set in this build"_s;
    QCOMPARE(dialog.txteth->text(), notSet);
    QCOMPARE(dialog.txtbtc->text(), notSet);
    QCOMPARE(dialog.txtdot->text(), notSet);
    QCOMPARE(dialog.Label3->text(), u"Other coins can contact me for address at "_s + notSet);
    // click() does nothing on a disabled button, so the check below holds whether the dialog
    // disables its buttons or ignores the click.
    for (QPushButton* b : {dialog.Button1, dialog.btnbtc, dialog.btndot})
        b->click();
    QVERIFY(platform.clipboard.isEmpty()); // a placeholder is never copied
}

void TestSupportDialog::copyButtons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("copied");

    QTest::newRow("Ethereum") << "Button1"
                              << "eth-test-value-0001";
    QTest::newRow("Bitcoin, blanks kept") << "btnbtc"
                                          << "btc test value 0002";
    QTest::newRow("Polkadot") << "btndot"
                              << "dot-test-value-0003";
}

void TestSupportDialog::copyButtons() {
    QFETCH(QString, button);
    QFETCH(QString, copied);

    tw::RecordingPlatform platform;
    TfrmSupport dialog(nullptr, platform, testValues());
    auto* b = dialog.findChild<QPushButton*>(button);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
    // Compares the whole list: one click must copy exactly once, and the blanks of the Bitcoin
    // value must survive.
    QCOMPARE(platform.clipboard, QStringList{copied});
}

void TestSupportDialog::donateShowsDialogsOneAfterAnother() {
    FormFixture fx;
    fx->show();
    QVERIFY(QTest::qWaitForWindowExposed(fx.form.get()));

    // A QPointer turns null when its dialog is deleted, which is how the checks below see that
    // each dialog was freed.
    std::vector<QPointer<TfrmSupport>> seen;
    std::vector<bool> mainVisibleWhileShown;
    std::vector<bool> modal;
    std::vector<bool> centred;
    // Button2Click does not return until the dialog is closed, so the closing has to be queued
    // beforehand: the timer fires inside the dialog's own event loop. It notes what it sees there,
    // and the values are compared after the loop has ended, since a failing check inside the timer
    // could not stop the test.
    const auto closeWhenShown = [&](bool byCaptionButton) {
        // byCaptionButton is captured by value because it is gone once closeWhenShown returns. The
        // vectors can be captured by reference, as they live until the test ends.
        QTimer::singleShot(0, fx.form.get(), [&, byCaptionButton] {
            const QList<TfrmSupport*> dialogs = fx->findChildren<TfrmSupport*>();
            // Nothing is recorded on this path, so the check on the size of seen fails afterwards.
            if (dialogs.size() != 1) {
                // Reported by the checks after Button2Click; never leave a loop running.
                if (QWidget* other = QApplication::activeModalWidget())
                    other->close();
                return;
            }
            TfrmSupport* dialog = dialogs.front();
            seen.emplace_back(dialog);
            mainVisibleWhileShown.push_back(fx->isVisible());
            modal.push_back(dialog->isVisible() && QApplication::activeModalWidget() == dialog);
            // The frame sits centred; its border shifts the client area by up to its width.
            const QPoint offset = dialog->geometry().center() - fx->frameGeometry().center();
            const QSize border = dialog->frameGeometry().size() - dialog->size();
            centred.push_back(offset.x() >= 0 && offset.y() >= 0 && offset.x() <= border.width() &&
                              offset.y() <= border.height());
            if (byCaptionButton)
                dialog->close();
            else
                QTest::mouseClick(dialog->Button2, Qt::LeftButton);
        });
    };

    // Armed before the click: mouseClick returns only after the dialog has closed, so a timer set
    // after it would come too late.
    closeWhenShown(false);
    QTest::mouseClick(fx.control<QPushButton>("Button2"), Qt::LeftButton);
    QCOMPARE(seen.size(), 1u);
    QVERIFY(fx->isVisible());
    QVERIFY(seen[0].isNull()); // freed after its one showing

    // The second round leaves through close(), as the caption button does, and calls the slot
    // directly. Both ways out must free the dialog and bring the main window back.
    closeWhenShown(true);
    fx->Button2Click(fx.control<QPushButton>("Button2"));
    QCOMPARE(seen.size(), 2u);
    QVERIFY(fx->isVisible());
    QVERIFY(seen[1].isNull());

    // The main window has to be hidden during each showing, although it is visible again after
    // each of them.
    QCOMPARE(mainVisibleWhileShown, std::vector<bool>({false, false}));
    QCOMPARE(modal, std::vector<bool>({true, true}));
    QCOMPARE(centred, std::vector<bool>({true, true})); // over the main window
    QVERIFY(fx->findChildren<TfrmSupport*>().isEmpty());
}

void TestSupportDialog::programKeepsRunningAfterDialog_data() {
    QTest::addColumn<bool>("closeMainWindow");

    QTest::newRow("dialog closed") << false;
    QTest::newRow("main window closed afterwards") << true;
}

void TestSupportDialog::programKeepsRunningAfterDialog() {
    // Inside the application's own loop, as in the program (Qt reports the
    // last window closed only there): the dialog's closing, with the main
    // window hidden, must not end the program; closing the main window does.
    QFETCH(bool, closeMainWindow);

    FormFixture fx;
    fx->show();
    QVERIFY(QTest::qWaitForWindowExposed(fx.form.get()));
    // Created before the loop starts, so that no signal is missed.
    QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);
    // The outer timer runs once exec() below has started. It queues the inner one, which closes
    // the dialog from within the loop that Button2Click runs; only then does Button2Click return
    // and the outer code go on.
    QTimer::singleShot(0, fx.form.get(), [&] {
        QTimer::singleShot(0, fx.form.get(), [&] {
            if (auto* dialog = fx->findChild<TfrmSupport*>())
                QTest::mouseClick(dialog->Button2, Qt::LeftButton);
        });
        fx->Button2Click(fx.control<QPushButton>("Button2"));
        if (closeMainWindow)
            fx->close();
        // exit(), not quit(): quit() closes the remaining windows itself.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    });
    QApplication::exec();
    // One signal is expected if the main window was closed too, none if only the dialog was. A
    // signal caused by the dialog would make the counts 2 and 1.
    QCOMPARE(lastWindowClosed.count(), closeMainWindow ? 1 : 0);
}

void TestSupportDialog::referralButtons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("url");

    // A default build carries no referral code: the bare sign-up page.
    const tw::SupportValues built = tw::builtInSupportValues();
    QTest::newRow("ByBit") << "Button7"
                           << tw::referralUrl(u"https://www.bybit.com/app/register"_s,
                                              built.bybitRef);
    QTest::newRow("Binance") << "Button8"
                             << tw::referralUrl(u"https://www.binance.com/en/register"_s,
                                                built.binanceRef);
}

void TestSupportDialog::referralButtons() {
    QFETCH(QString, button);
    QFETCH(QString, url);

    FormFixture fx;
    auto* b = fx->findChild<QPushButton*>(button);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
    // The whole list is compared, so a click that opened the page twice would fail as well.
    QCOMPARE(fx.platform.urls, QStringList{url});
    QVERIFY(fx.platform.clipboard.isEmpty());
}

// Creates the QApplication that widgets, timers and the nested event loops need, unlike a main
// without an application object.
QTEST_MAIN(TestSupportDialog)
#include "tst_support_dialog.moc"
