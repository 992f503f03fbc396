// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers for the tests that run against the X server (Xvfb): a second X
// client, xdotool and xclip driven without blocking our own event loop, a
// window that records what reaches it, and a main window on the real layer.

#include "DesktopPlatform.h"
#include "FormControl.h"
#include "unit1.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace tw::test {

// clang-format off
constexpr std::uint16_t ModShiftMask = XCB_MOD_MASK_SHIFT;
constexpr std::uint16_t CapsLockMask = XCB_MOD_MASK_LOCK;
constexpr std::uint16_t AltMask      = XCB_MOD_MASK_1; // Alt_L in the Xvfb keymap
constexpr std::uint16_t NumLockMask  = XCB_MOD_MASK_2; // Num_Lock in the Xvfb keymap
constexpr xcb_keysym_t  KeysymB      = 'b';
constexpr xcb_keysym_t  KeysymS      = 's';
// clang-format on

// Another X client's view: can it grab the key on the root window itself? A
// key grabbed by Tidewatch answers BadAccess. The grab ends with the client.
inline bool otherClientCanGrab(xcb_keysym_t keysym, std::uint16_t modifiers) {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    const xcb_setup_t* setup = xcb_get_setup(c);
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    auto* map = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr);
    xcb_keycode_t code = 0;
    if (map) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        const int per = map->keysyms_per_keycode;
        for (int k = 0; k < count && code == 0; ++k)
            if (syms[k * per] == keysym)
                code = static_cast<xcb_keycode_t>(setup->min_keycode + k);
        std::free(map);
    }
    bool grabbed = false;
    if (code != 0) {
        xcb_generic_error_t* error =
            xcb_request_check(c, xcb_grab_key_checked(c, 0, it.data->root, modifiers, code,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        grabbed = error == nullptr;
        std::free(error);
    }
    xcb_disconnect(c);
    return grabbed;
}

// Runs a helper program to its end while our event loop keeps running (an X
// client that owns the clipboard must answer while xclip asks). Bounded.
inline QByteArray runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return "<not started>";
    QDeadlineTimer deadline(20000);
    while (p.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(10);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
        return "<timed out>";
    }
    return p.readAllStandardOutput();
}

inline void xdotool(const QStringList& args) {
    runTool(QStringLiteral("xdotool"), args);
}

inline QString clipboardByXclip() {
    return QString::fromUtf8(
        runTool(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")}));
}

// A frameless window that writes down the mouse buttons and keys reaching it.
class RecordingWindow : public QWidget {
public:
    struct Press {
        QPoint global;
        Qt::MouseButton button = Qt::NoButton;
    };
    struct Key {
        int key = 0;
        Qt::KeyboardModifiers modifiers;
    };

    explicit RecordingWindow(const QRect& area) {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setFocusPolicy(Qt::StrongFocus);
        setGeometry(area);
    }

    std::vector<Press> presses;
    std::vector<Press> releases;
    std::vector<Key> keys;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        presses.push_back({e->globalPosition().toPoint(), e->button()});
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        releases.push_back({e->globalPosition().toPoint(), e->button()});
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() != Qt::Key_Alt)
            keys.push_back({e->key(), e->modifiers()});
    }
};

// A main window on the real desktop layer, made in a scratch working
// directory; the stream points at a closed loopback port.
class LinuxForm {
public:
    explicit LinuxForm(bool withCreditsFile) {
        oldCwd_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        if (withCreditsFile)
            QFile(dir_.filePath(QStringLiteral("credits.txt"))).open(QIODevice::WriteOnly);
        config_.settingsPath = dir_.filePath(QStringLiteral("whales.ini")).toStdString();
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        config_.stream.host = QStringLiteral("127.0.0.1");
        config_.stream.port = probe.serverPort();
        probe.close();
        platform_ = tw::createDesktopPlatform();
        form_ = std::make_unique<TfrmMain>(*platform_, nullptr, config_);
    }
    ~LinuxForm() {
        form_.reset();
        platform_.reset();
        QDir::setCurrent(oldCwd_);
    }
    LinuxForm(const LinuxForm&) = delete;
    LinuxForm& operator=(const LinuxForm&) = delete;

    TfrmMain* operator->() const { return form_.get(); }
    // A control of the window by its object name (see FormControl.h).
    template <class T> T* control(const char* name) const {
        return tw::test::control<T>(*form_, name);
    }
    tw::Platform& platform() const { return *platform_; }

private:
    QTemporaryDir dir_;
    QString oldCwd_;
    tw::AppConfig config_;
    std::unique_ptr<tw::Platform> platform_;
    std::unique_ptr<TfrmMain> form_;
};

} // namespace tw::test
