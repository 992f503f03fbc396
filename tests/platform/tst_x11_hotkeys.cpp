// SPDX-License-Identifier: GPL-3.0-or-later
// The hidden trading mode on a real X server: Alt+B and Alt+S pressed through
// XTest (xdotool) move the pointer and click a window lying under the point;
// without "credits.txt" the keys reach the focused window; close releases them.

#include "tst_x11_support.h"

#include <QButtonGroup>
#include <QCursor>
#include <QScopeGuard>

using namespace tw::test;

namespace {

// Drives the hidden trading mode from outside the program. The pointer is parked in a corner
// before each test, so its later position proves a move or the lack of one. With the credits file
// present, the tests either press keys through xdotool and read what a recording window received,
// or ask a second X client whether the key combinations are taken. The last two tests cover the
// opposite case: without the file, or after close, the keys are free and reach the focused window.
const QRect TradingArea(1400, 500, 250, 150); // holds both click points at both heights
const QRect TypingArea(100, 100, 300, 200);

// The recording window leaves out the press of Alt itself, so one Alt+B gives exactly one entry.
// Only the Alt flag is tested, so further modifiers would not fail the check.
bool keyReachedAsAltB(const RecordingWindow& w) {
    return w.keys.size() == 1 && w.keys[0].key == Qt::Key_B &&
           w.keys[0].modifiers.testFlag(Qt::AltModifier);
}

} // namespace

class TestX11Hotkeys : public QObject {
    Q_OBJECT

private slots:
    void init();
    void hotkeyClicks_data();
    void hotkeyClicks();
    void grabsHeldInHiddenMode_data();
    void grabsHeldInHiddenMode();
    void withoutFileKeyReachesFocusedWindow();
    void closeReleasesGrabs();
};

// Qt Test runs this before each test function and each data row. The wait makes sure the pointer
// has arrived before a test relies on (5, 5).
void TestX11Hotkeys::init() {
    QCursor::setPos(5, 5);
    QTRY_COMPARE(QCursor::pos(), QPoint(5, 5));
}

// The key decides x and the order kind decides y: Alt+S with kind 1 expects (1600, 550), Alt+B
// with kind 0 expects (1450, 600). The lock rows expect the same points as the rows without a
// lock.
void TestX11Hotkeys::hotkeyClicks_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("lockKey");
    QTest::addColumn<int>("orderKind");
    QTest::addColumn<QPoint>("point");

    QTest::newRow("Alt+B, limit") << "alt+b"
                                  << "" << 0 << QPoint(1450, 600);
    QTest::newRow("Alt+S, limit") << "alt+s"
                                  << "" << 0 << QPoint(1600, 600);
    QTest::newRow("Alt+B, market") << "alt+b"
                                   << "" << 1 << QPoint(1450, 550);
    QTest::newRow("Alt+S, market") << "alt+s"
                                   << "" << 1 << QPoint(1600, 550);
    QTest::newRow("Alt+B, Num Lock on") << "alt+b"
                                        << "Num_Lock" << 0 << QPoint(1450, 600);
    QTest::newRow("Alt+S, Caps Lock on") << "alt+s"
                                         << "Caps_Lock" << 1 << QPoint(1600, 550);
}

void TestX11Hotkeys::hotkeyClicks() {
    QFETCH(QString, keys);
    QFETCH(QString, lockKey);
    QFETCH(int, orderKind);
    QFETCH(QPoint, point);

    LinuxForm fx(true);
    QVERIFY(fx->RiskyFunctions);
    // Chosen the way a user chooses, through the radio button.
    QTest::mouseClick(fx.control<tw::TRadioGroup>("chkLimit")->buttons()->button(orderKind),
                      Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(fx.control<tw::TRadioGroup>("chkLimit")->itemIndex(), orderKind);

    RecordingWindow target(TradingArea);
    target.show();
    // The window must be on screen before the key is pressed, or the click would have nothing to
    // land on.
    QVERIFY(QTest::qWaitForWindowExposed(&target));

    if (!lockKey.isEmpty())
        xdotool({QStringLiteral("key"), lockKey});
    // A lock toggles state in the X server that outlives this window. The guard presses the key
    // again even when a failed check returns early, so the next row does not start with the lock
    // on.
    const auto unlock = qScopeGuard([&lockKey] {
        if (!lockKey.isEmpty())
            xdotool({QStringLiteral("key"), lockKey});
    });

    xdotool({QStringLiteral("key"), keys});
    // The release follows the press, so once it has arrived the press can be checked without
    // waiting.
    QTRY_COMPARE(target.releases.size(), 1u);
    QCOMPARE(target.presses.size(), 1u);
    QCOMPARE(target.presses[0].button, Qt::LeftButton);
    QCOMPARE(target.presses[0].global, point);
    QCOMPARE(target.releases[0].global, point);
    QCOMPARE(QCursor::pos(), point); // the pointer stays there
    QVERIFY(target.keys.empty());    // the key itself went to Tidewatch only
}

// X compares a key grab with the exact modifier state, lock bits included, so each lock
// combination needs a grab of its own. The last two rows check that nothing beyond Alt and the
// locks is taken.
void TestX11Hotkeys::grabsHeldInHiddenMode_data() {
    QTest::addColumn<uint>("keysym");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("held");

    QTest::newRow("Alt+B") << uint(KeysymB) << int(AltMask) << true;
    QTest::newRow("Alt+B, Caps Lock") << uint(KeysymB) << int(AltMask | CapsLockMask) << true;
    QTest::newRow("Alt+B, Num Lock") << uint(KeysymB) << int(AltMask | NumLockMask) << true;
    QTest::newRow("Alt+B, both locks")
        << uint(KeysymB) << int(AltMask | CapsLockMask | NumLockMask) << true;
    QTest::newRow("Alt+S") << uint(KeysymS) << int(AltMask) << true;
    QTest::newRow("Alt+S, both locks")
        << uint(KeysymS) << int(AltMask | CapsLockMask | NumLockMask) << true;
    QTest::newRow("Alt+Shift+B is not taken")
        << uint(KeysymB) << int(AltMask | ModShiftMask) << false;
    QTest::newRow("plain B is not taken") << uint(KeysymB) << 0 << false;
}

void TestX11Hotkeys::grabsHeldInHiddenMode() {
    QFETCH(uint, keysym);
    QFETCH(int, modifiers);
    QFETCH(bool, held);

    LinuxForm fx(true);
    // Two clients cannot hold the same grab, so the other client succeeds exactly when Tidewatch
    // does not hold the combination.
    QCOMPARE(otherClientCanGrab(keysym, static_cast<std::uint16_t>(modifiers)), !held);
}

void TestX11Hotkeys::withoutFileKeyReachesFocusedWindow() {
    LinuxForm fx(false);
    QVERIFY(!fx->RiskyFunctions);
    QVERIFY(otherClientCanGrab(KeysymB, AltMask));
    QVERIFY(otherClientCanGrab(KeysymS, AltMask));

    RecordingWindow target(TypingArea);
    target.show();
    QVERIFY(QTest::qWaitForWindowExposed(&target));
    target.activateWindow();
    // xdotool types into whichever window has the focus, so the key must wait until this one has
    // it.
    QTRY_VERIFY(target.isActiveWindow());

    xdotool({QStringLiteral("key"), QStringLiteral("alt+b")});
    QTRY_VERIFY(keyReachedAsAltB(target));
    QVERIFY(target.presses.empty());
    // A click at a trading point would miss this window, which ends at x 399, so only the pointer
    // position rules it out.
    QCOMPARE(QCursor::pos(), QPoint(5, 5));
}

// The form object lives until the end of the test, so the grabs must be released by close() and
// not by its destructor.
void TestX11Hotkeys::closeReleasesGrabs() {
    LinuxForm fx(true);
    QVERIFY(!otherClientCanGrab(KeysymB, AltMask));
    fx->show();
    QVERIFY(fx->close());

    // The "| 0" turns the 16-bit masks into int, as the braced list needs a single type.
    for (xcb_keysym_t keysym : {KeysymB, KeysymS})
        for (int locks : {0, CapsLockMask | 0, NumLockMask | 0, CapsLockMask | NumLockMask})
            QVERIFY(otherClientCanGrab(keysym, static_cast<std::uint16_t>(AltMask | locks)));

    RecordingWindow target(TypingArea);
    target.show();
    QVERIFY(QTest::qWaitForWindowExposed(&target));
    target.activateWindow();
    QTRY_VERIFY(target.isActiveWindow());
    xdotool({QStringLiteral("key"), QStringLiteral("alt+b")});
    QTRY_VERIFY(keyReachedAsAltB(target));
    QCOMPARE(QCursor::pos(), QPoint(5, 5));
}

QTEST_MAIN(TestX11Hotkeys)
#include "tst_x11_hotkeys.moc"
