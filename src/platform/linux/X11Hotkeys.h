// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractNativeEventFilter>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>
#include <xcb/xcb.h>

namespace tw {

// Global hotkeys as passive key grabs on the X11 root window. Each hotkey is
// grabbed also with Caps Lock and Num Lock, so the lock keys do not switch it
// off. Presses reach the handler through Qt's native event filter and reach no
// other program while grabbed. Under Wayland, or with Qt not on X11, nothing
// is registered: global grabs do not exist there.
class X11Hotkeys final : public QAbstractNativeEventFilter {
public:
    X11Hotkeys() = default;
    ~X11Hotkeys() override;
    X11Hotkeys(const X11Hotkeys&) = delete;
    X11Hotkeys& operator=(const X11Hotkeys&) = delete;

    // Identifiers in the string-atom range 0xC000..0xFFFF, one per name and
    // reference-counted: adding a name again returns its identifier, each
    // delete drops one reference. 0 when the range is used up.
    int addAtom(const QString& name);
    void deleteAtom(int id);

    // modifiers: Platform::ModAlt and the other Windows-style MOD_ bits;
    // virtualKey: 'A'..'Z', '0'..'9' or F1..F12 (0x70..0x7B). False when the
    // key cannot be grabbed (no X11, unknown key, another client holds it);
    // then nothing of it stays grabbed.
    bool registerHotkey(int id, unsigned modifiers, int virtualKey);
    void unregisterHotkey(int id);
    void setHandler(std::function<void(int)> handler) { handler_ = std::move(handler); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Grab {
        int id = 0;
        xcb_connection_t* connection = nullptr;
        xcb_window_t root = XCB_NONE;
        xcb_keycode_t keycode = 0;
        std::uint16_t modifiers = 0;
        std::uint16_t lockMask = 0; // Caps Lock and Num Lock bits ignored when matching
    };
    struct Atom {
        QString name;
        int id = 0;
        int references = 0;
    };

    static void release(const Grab& grab);
    void updateFilter();

    std::vector<Atom> atoms_;
    std::vector<Grab> grabs_;
    std::function<void(int)> handler_;
    bool filtering_ = false;
};

} // namespace tw
