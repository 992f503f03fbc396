// SPDX-License-Identifier: GPL-3.0-or-later
// The X11 pieces of the desktop layer on their own: the XTest click, the
// identifiers, and the root-window key grabs with their delivery and release.

#include "X11Hotkeys.h"
#include "X11Pointer.h"
#include "tst_x11_support.h"

#include <QCursor>
#include <QScopeGuard>

using namespace Qt::Literals::StringLiterals;
using namespace tw::test;

namespace {

// clang-format off
constexpr unsigned ModAlt     = 1;
// These flags go to registerHotkey() and differ from the X masks: Alt is 1 here but 8 in AltMask.
// Ctrl+Shift becomes 2 | 4 = 6.
constexpr unsigned ModControl = 2;
constexpr unsigned ModShift   = 4;
// clang-format on

// Another client holding a key grab for as long as it lives.
class HeldGrab {
public:
    // X grabs keycodes, not symbols, so the constructor first looks up the keycode for the symbol
    // on the default screen's server. The checked request waits for the server's answer, so the
    // grab is settled when the constructor returns.
    HeldGrab(xcb_keysym_t keysym, std::uint16_t modifiers) {
        int screenNumber = 0;
        c_ = xcb_connect(nullptr, &screenNumber);
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&it);
        const xcb_setup_t* setup = xcb_get_setup(c_);
        // Both ends of the range count, hence the + 1: keycodes 8 to 255 give 248, which still
        // fits in 8 bits.
        const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        auto* map = xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, count), nullptr);
        xcb_keycode_t code = 0;
        if (map) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
            // The map holds keysyms_per_keycode symbols for each keycode, and the first is the one
            // without Shift. So a lower-case 'b' is found and an upper-case 'B' would not be.
            for (int k = 0; k < count && code == 0; ++k)
                if (syms[k * map->keysyms_per_keycode] == keysym)
                    code = static_cast<xcb_keycode_t>(setup->min_keycode + k);
            std::free(map);
        }
        xcb_generic_error_t* error =
            xcb_request_check(c_, xcb_grab_key_checked(c_, 0, it.data->root, modifiers, code,
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        // Keycode 0 means any key to the X server, so a grab made with it must not count as
        // holding the wanted key.
        held_ = code != 0 && error == nullptr;
        std::free(error);
    }
    // The server drops a client's grabs when it disconnects, so no separate ungrab is needed.
    ~HeldGrab() { xcb_disconnect(c_); }
    // A copy would close the same connection twice.
    HeldGrab(const HeldGrab&) = delete;
    HeldGrab& operator=(const HeldGrab&) = delete;
    bool held() const { return held_; }

private:
    xcb_connection_t* c_ = nullptr;
    bool held_ = false;
};

// Tries the four lock states in turn; for AltMask these are 8, 10, 24 and 26. Each probe ends its
// own grab on disconnecting, so it cannot block the next one.
bool allVariantsFree(xcb_keysym_t keysym, std::uint16_t modifiers) {
    for (int locks : {0, CapsLockMask | 0, NumLockMask | 0, CapsLockMask | NumLockMask})
        if (!otherClientCanGrab(keysym, static_cast<std::uint16_t>(modifiers | locks)))
            return false;
    return true;
}

} // namespace

class TestX11Platform : public QObject {
    Q_OBJECT

private slots:
    void init();
    void clickMovesPointerAndClicks();
    void identifiers();
    void hotkeyDelivered_data();
    void hotkeyDelivered();
    void unregisterReleasesGrabs();
    void destructionReleasesGrabs();
    void refusedWhenAnotherClientHoldsTheKey();
    void unknownKeyRefused();
    void waylandSessionRegistersNothing();
};

void TestX11Platform::init() {
    QCursor::setPos(5, 5);
    QTRY_COMPARE(QCursor::pos(), QPoint(5, 5));
}

void TestX11Platform::clickMovesPointerAndClicks() {
    RecordingWindow target(QRect(100, 200, 300, 200));
    target.show();
    QVERIFY(QTest::qWaitForWindowExposed(&target));

    QVERIFY(tw::X11Pointer::clickLeftAt(250, 310));
    QTRY_COMPARE(target.releases.size(), 1u);
    QCOMPARE(target.presses.size(), 1u);
    QCOMPARE(target.presses[0].global, QPoint(250, 310));
    QCOMPARE(target.presses[0].button, Qt::LeftButton);
    QCOMPARE(target.releases[0].global, QPoint(250, 310));
    QCOMPARE(QCursor::pos(), QPoint(250, 310));
}

// Identifiers are counted by reference, ignoring case. "Hotkey1" is added twice, deleted once and
// added again, which leaves two references for the two deletes that follow. After that its number
// may be given out again, so the third identifier is only compared with the second, which is still
// in use.
void TestX11Platform::identifiers() {
    tw::X11Hotkeys hotkeys;
    const int first = hotkeys.addAtom(u"Hotkey1"_s);
    const int second = hotkeys.addAtom(u"Hotkey2"_s);
    QVERIFY(first >= 0xC000 && first <= 0xFFFF);
    QVERIFY(second >= 0xC000 && second <= 0xFFFF);
    QVERIFY(first != second);
    QCOMPARE(hotkeys.addAtom(u"hotkey1"_s), first); // one name, one identifier
    hotkeys.deleteAtom(first);
    QCOMPARE(hotkeys.addAtom(u"Hotkey1"_s), first); // still referenced once
    hotkeys.deleteAtom(first);
    hotkeys.deleteAtom(first);
    hotkeys.deleteAtom(0x1234); // unknown: nothing happens
    const int third = hotkeys.addAtom(u"Hotkey3"_s);
    QVERIFY(third != second);
}

void TestX11Platform::hotkeyDelivered_data() {
    QTest::addColumn<uint>("modifiers");
    QTest::addColumn<int>("virtualKey");
    QTest::addColumn<QString>("keys");

    QTest::newRow("Alt+B") << ModAlt << int('B') << "alt+b";
    QTest::newRow("Alt+F5") << ModAlt << 0x74 << "alt+F5";
    QTest::newRow("Ctrl+Shift+7") << (ModControl | ModShift) << int('7') << "ctrl+shift+7";
}

// The handler must receive the identifier given at registration, whatever the key. The waiting
// check keeps the event loop running, so the key event can be delivered.
void TestX11Platform::hotkeyDelivered() {
    QFETCH(uint, modifiers);
    QFETCH(int, virtualKey);
    QFETCH(QString, keys);

    tw::X11Hotkeys hotkeys;
    std::vector<int> delivered;
    hotkeys.setHandler([&delivered](int id) { delivered.push_back(id); });
    QVERIFY(hotkeys.registerHotkey(0xC00A, modifiers, virtualKey));
    xdotool({u"key"_s, keys});
    QTRY_COMPARE(delivered.size(), 1u);
    QCOMPARE(delivered[0], 0xC00A);
}

void TestX11Platform::unregisterReleasesGrabs() {
    tw::X11Hotkeys hotkeys;
    QVERIFY(hotkeys.registerHotkey(7, ModAlt, 'B'));
    QVERIFY(hotkeys.registerHotkey(8, ModAlt, 'S'));
    // Asks for the Num Lock variant, which shows that registering covers more than plain Alt+B.
    QVERIFY(!otherClientCanGrab(KeysymB, AltMask | NumLockMask));
    hotkeys.unregisterHotkey(7);
    QVERIFY(allVariantsFree(KeysymB, AltMask));
    QVERIFY(!otherClientCanGrab(KeysymS, AltMask)); // the other one stays
    hotkeys.unregisterHotkey(8);
    QVERIFY(allVariantsFree(KeysymS, AltMask));
}

void TestX11Platform::destructionReleasesGrabs() {
    {
        tw::X11Hotkeys hotkeys;
        QVERIFY(hotkeys.registerHotkey(7, ModAlt, 'B'));
        QVERIFY(!otherClientCanGrab(KeysymB, AltMask));
    }
    // The inner block has ended, so only the destructor can have released the grabs.
    QVERIFY(allVariantsFree(KeysymB, AltMask));
}

void TestX11Platform::refusedWhenAnotherClientHoldsTheKey() {
    tw::X11Hotkeys hotkeys;
    {
        // Plain Alt+B is the last variant grabbed: the others succeed first.
        HeldGrab other(KeysymB, AltMask);
        QVERIFY(other.held());
        QVERIFY(!hotkeys.registerHotkey(7, ModAlt, 'B'));
    }
    // The other client has to be gone first, or its own grab would fail this check. The hotkeys
    // object is still alive, so free keys prove that the refused registration undid its partial
    // grabs.
    QVERIFY(allVariantsFree(KeysymB, AltMask)); // nothing half grabbed
}

void TestX11Platform::unknownKeyRefused() {
    tw::X11Hotkeys hotkeys;
    QVERIFY(!hotkeys.registerHotkey(7, ModAlt, 0x20));
    QVERIFY(!hotkeys.registerHotkey(7, ModAlt, 0));
}

void TestX11Platform::waylandSessionRegistersNothing() {
    // Set before the hotkeys object is made, so that both its constructor and registration see a
    // Wayland session.
    qputenv("WAYLAND_DISPLAY", "wayland-tidewatch-test");
    const auto restore = qScopeGuard([] { qunsetenv("WAYLAND_DISPLAY"); });

    tw::X11Hotkeys hotkeys;
    QVERIFY(!hotkeys.registerHotkey(7, ModAlt, 'B'));
    // The probe talks to the X server directly, so it works whatever the variable says.
    QVERIFY(allVariantsFree(KeysymB, AltMask));
    QVERIFY(!tw::X11Pointer::clickLeftAt(300, 300));
    // A click would have moved the pointer from its parking place to (300, 300).
    QCOMPARE(QCursor::pos(), QPoint(5, 5));
}

QTEST_MAIN(TestX11Platform)
#include "tst_x11_platform.moc"
