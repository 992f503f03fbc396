// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11Hotkeys.h"

#include "Platform.h"
#include "X11Session.h"

#include <QCoreApplication>
#include <algorithm>
#include <memory>
#include <optional>

namespace tw {

namespace {

// clang-format off
constexpr int FirstStringAtom = 0xC000;
constexpr int LastStringAtom  = 0xFFFF;

// Windows-style modifier bits handed in by the main window.
constexpr unsigned ModControl = 2;
constexpr unsigned ModShift   = 4;
constexpr unsigned ModWin     = 8;

// X11's own keysym values. F1 to F12 are consecutive, which keysymFor() relies on.
constexpr xcb_keysym_t XK_Num_Lock = 0xff7f;
constexpr xcb_keysym_t XK_Alt_L    = 0xffe9;
constexpr xcb_keysym_t XK_Alt_R    = 0xffea;
constexpr xcb_keysym_t XK_Super_L  = 0xffeb;
constexpr xcb_keysym_t XK_Super_R  = 0xffec;
constexpr xcb_keysym_t XK_F1       = 0xffbe;
// clang-format on

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// xcb allocates replies with malloc and leaves freeing to the caller. A failed request gives null,
// which makes an empty holder.
template <typename T> Reply<T> reply(T* r) {
    return Reply<T>(r, &std::free);
}

// The keysym a Windows virtual-key code stands for (lower case for letters).
std::optional<xcb_keysym_t> keysymFor(int virtualKey) {
    // Latin letters and digits have their character code as keysym, so 'A' (0x41) becomes 'a'
    // (0x61).
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return static_cast<xcb_keysym_t>(virtualKey - 'A' + 'a');
    if (virtualKey >= '0' && virtualKey <= '9')
        return static_cast<xcb_keysym_t>(virtualKey);
    // F5 is 0x74: 0x74 - 0x70 = 4, and 0xffbe + 4 = 0xffc2.
    if (virtualKey >= 0x70 && virtualKey <= 0x7B)
        return XK_F1 + static_cast<xcb_keysym_t>(virtualKey - 0x70);
    return std::nullopt;
}

xcb_keysym_t upper(xcb_keysym_t keysym) {
    return keysym >= 'a' && keysym <= 'z' ? keysym - 'a' + 'A' : keysym;
}

// A copy of the server's keyboard and modifier tables, fetched with blocking round trips.
// registerHotkey() makes a new one each time, so it sees the current layout; grabs already made do
// not follow a later change.
class Keymap {
public:
    explicit Keymap(xcb_connection_t* c) {
        const xcb_setup_t* setup = xcb_get_setup(c);
        first_ = setup->min_keycode;
        const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        // Either reply may be null: keycodes() then finds nothing and modifierMask() returns its
        // fallback.
        keyboard_ = reply(
            xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first_, count), nullptr));
        modifiers_ = reply(xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    }

    // Every key code whose unshifted or shifted symbol is keysym.
    std::vector<xcb_keycode_t> keycodes(xcb_keysym_t keysym) const {
        std::vector<xcb_keycode_t> codes;
        if (!keyboard_)
            return codes;
        const int perCode = keyboard_->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(keyboard_.get());
        const int total = xcb_get_keyboard_mapping_keysyms_length(keyboard_.get());
        // The table is flat, with perCode symbols for each key code. With first_ 8 and perCode 7,
        // at = 21 is key code 8 + 3 = 11. A perCode of 0 must not enter the loop, as the step
        // would never advance.
        for (int at = 0; perCode > 0 && at + perCode <= total; at += perCode) {
            // Only the first two columns count, the unshifted and shifted symbols of the first
            // layout; a match further right is ignored.
            const int used = std::min(perCode, 2);
            if (std::any_of(syms + at, syms + at + used,
                            [keysym](xcb_keysym_t s) { return s == keysym || s == upper(keysym); }))
                codes.push_back(static_cast<xcb_keycode_t>(first_ + at / perCode));
        }
        return codes;
    }

    // The modifier bit that one of the keysyms is bound to, or fallback.
    std::uint16_t modifierMask(std::initializer_list<xcb_keysym_t> keysyms,
                               std::uint16_t fallback) const {
        if (!modifiers_)
            return fallback;
        const int perModifier = modifiers_->keycodes_per_modifier;
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(modifiers_.get());
        // Order matters: the first keysym bound to a modifier decides, so the left key is asked
        // before the right one.
        for (xcb_keysym_t keysym : keysyms) {
            const std::vector<xcb_keycode_t> wanted = keycodes(keysym);
            for (int modifier = 0; modifier < 8; ++modifier)
                for (int i = 0; i < perModifier; ++i) {
                    // The table has eight rows of perModifier key codes, one row per modifier bit,
                    // and 0 marks an unused slot. A hit in row 3 gives 1 << 3 = 8.
                    const xcb_keycode_t code = codes[modifier * perModifier + i];
                    if (code != 0 && std::find(wanted.begin(), wanted.end(), code) != wanted.end())
                        return static_cast<std::uint16_t>(1u << modifier);
                }
        }
        return fallback;
    }

private:
    xcb_keycode_t first_ = 0;
    Reply<xcb_get_keyboard_mapping_reply_t> keyboard_{nullptr, &std::free};
    Reply<xcb_get_modifier_mapping_reply_t> modifiers_{nullptr, &std::free};
};

// Every combination of the lock bits, none included.
std::vector<std::uint16_t> lockVariants(std::uint16_t lockMask) {
    std::vector<std::uint16_t> variants;
    // Subtracting 1 and masking steps down through the subsets: 0x12, 0x10, 0x02, 0. The test for
    // 0 comes after the push, so the plain combination is included and s never wraps.
    for (std::uint16_t s = lockMask;; s = static_cast<std::uint16_t>((s - 1) & lockMask)) {
        variants.push_back(s);
        if (s == 0)
            break;
    }
    return variants;
}

} // namespace

X11Hotkeys::~X11Hotkeys() {
    // The connection is Qt's: touch it only while Qt still holds it open.
    const std::optional<X11Session> session = currentX11Session();
    for (const Grab& grab : grabs_)
        if (session && session->connection == grab.connection)
            release(grab);
    if (filtering_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

int X11Hotkeys::addAtom(const QString& name) {
    // Names differing only in case share one identifier and one count.
    const auto found = std::find_if(atoms_.begin(), atoms_.end(), [&name](const Atom& a) {
        return a.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (found != atoms_.end()) {
        ++found->references;
        return found->id;
    }
    // Takes the lowest free identifier, so one given up by deleteAtom() can come back under
    // another name.
    for (int id = FirstStringAtom; id <= LastStringAtom; ++id)
        if (std::none_of(atoms_.begin(), atoms_.end(),
                         [id](const Atom& a) { return a.id == id; })) {
            atoms_.push_back({name, id, 1});
            return id;
        }
    return 0;
}

void X11Hotkeys::deleteAtom(int id) {
    const auto found =
        std::find_if(atoms_.begin(), atoms_.end(), [id](const Atom& a) { return a.id == id; });
    // The end check must come first, as it keeps an unknown id from being dereferenced.
    if (found != atoms_.end() && --found->references == 0)
        atoms_.erase(found);
}

// Turns the key into key codes and the modifiers into an X11 mask, then grabs each code with each
// lock variant. grabs_ changes only once all of them have succeeded.
bool X11Hotkeys::registerHotkey(int id, unsigned modifiers, int virtualKey) {
    const std::optional<X11Session> session = currentX11Session();
    const std::optional<xcb_keysym_t> keysym = keysymFor(virtualKey);
    if (!session || !keysym)
        return false;
    xcb_connection_t* c = session->connection;
    const Keymap keymap(c);
    const std::vector<xcb_keycode_t> codes = keymap.keycodes(*keysym);
    if (codes.empty())
        return false;

    // Control and Shift have fixed bits in X11. Alt and Super sit on whichever Mod bit the
    // server's map gives them, so they are looked up, with the usual bit as fallback.
    std::uint16_t mask = 0;
    if (modifiers & Platform::ModAlt)
        mask |= keymap.modifierMask({XK_Alt_L, XK_Alt_R}, XCB_MOD_MASK_1);
    if (modifiers & ModControl)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & ModShift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & ModWin)
        mask |= keymap.modifierMask({XK_Super_L, XK_Super_R}, XCB_MOD_MASK_4);
    // With Num Lock on Mod2 this is 0x02 | 0x10 = 0x12, which makes four grabs per key code.
    const auto lockMask = static_cast<std::uint16_t>(
        XCB_MOD_MASK_LOCK | keymap.modifierMask({XK_Num_Lock}, XCB_MOD_MASK_2));

    std::vector<Grab> added;
    bool refused = false;
    for (xcb_keycode_t code : codes) {
        // Keeps the exact values used, so that release() undoes the same grabs even after the
        // keyboard map has changed.
        const Grab grab{id, c, session->root, code, mask, lockMask};
        for (std::uint16_t variant : lockVariants(lockMask)) {
            // Not owner_events: the press always comes to the root window, even
            // when one of our own windows has the focus.
            const xcb_void_cookie_t cookie = xcb_grab_key_checked(
                c, 0, grab.root, mask | variant, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            // Waits for the server's verdict on this one grab; without the check a refusal would
            // arrive later as a stray error event.
            if (auto error = reply(xcb_request_check(c, cookie)))
                refused = true;
        }
        // Added even after a refusal, since some variants of this code may have been granted and
        // must be released below.
        added.push_back(grab);
    }
    if (refused) {
        // Another client holds the combination: leave nothing half grabbed.
        for (const Grab& grab : added)
            release(grab);
        return false;
    }
    // Grabs are appended, so one id can hold several combinations until unregisterHotkey() drops
    // them together.
    grabs_.insert(grabs_.end(), added.begin(), added.end());
    updateFilter();
    return true;
}

// Grabs made on a connection that is no longer the current one are only forgotten, not released,
// because their pointer may be stale. An unknown id changes nothing.
void X11Hotkeys::unregisterHotkey(int id) {
    const std::optional<X11Session> session = currentX11Session();
    const auto mine = [id](const Grab& g) { return g.id == id; };
    for (const Grab& grab : grabs_)
        if (mine(grab) && session && session->connection == grab.connection)
            release(grab);
    grabs_.erase(std::remove_if(grabs_.begin(), grabs_.end(), mine), grabs_.end());
    updateFilter();
}

void X11Hotkeys::release(const Grab& grab) {
    for (std::uint16_t variant : lockVariants(grab.lockMask))
        xcb_ungrab_key(grab.connection, grab.keycode, grab.root, grab.modifiers | variant);
    // xcb buffers requests; without the flush the keys could stay grabbed until something else is
    // sent.
    xcb_flush(grab.connection);
}

// Keeps the filter installed only while there are grabs. Call it after every change to grabs_;
// filtering_ makes repeated calls harmless.
void X11Hotkeys::updateFilter() {
    auto* app = QCoreApplication::instance();
    const bool wanted = !grabs_.empty();
    if (!app || wanted == filtering_)
        return;
    if (wanted)
        app->installNativeEventFilter(this);
    else
        app->removeNativeEventFilter(this);
    filtering_ = wanted;
}

bool X11Hotkeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks an event as sent by a client; the event code is in the lower seven.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    // The low byte of state holds the modifiers; mouse button and layout bits above it are
    // dropped, then the lock bits. Control with Caps Lock on is 0x06, and without lockMask 0x12 it
    // is 0x04, the stored mask.
    const auto found = std::find_if(grabs_.begin(), grabs_.end(), [press](const Grab& g) {
        return press->event == g.root && press->detail == g.keycode &&
               (press->state & 0xff & ~g.lockMask) == g.modifiers;
    });
    if (found == grabs_.end())
        return false;
    // The handler may register or unregister hotkeys, which can invalidate found, so found is not
    // used after this call.
    if (handler_)
        handler_(found->id);
    // Stops Qt from handling the press further, even when no handler is set.
    return true;
}

} // namespace tw
