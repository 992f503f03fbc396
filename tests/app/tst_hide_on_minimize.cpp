// SPDX-License-Identifier: GPL-3.0-or-later
// "Hide on minimize" against a real X server, with and without a tray.

#include "FormFixture.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QTest>
#include <cstdlib>
#include <xcb/xcb.h>

using tw::test::FormFixture;
using tw::test::FormOptions;

namespace {

// Stands in for a system tray the way the freedesktop tray protocol defines
// one: an X client owning the _NET_SYSTEM_TRAY_S<screen> selection. It docks
// nothing; ownership ends with the connection.
class TrayStandIn {
public:
    TrayStandIn() {
        int screenNumber = 0;
        c_ = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(c_))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&it);
        const xcb_window_t root = it.data->root;
        const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber);
        auto* atom = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(name.size()), name.constData()),
            nullptr);
        if (!atom)
            return;
        selection_ = atom->atom;
        std::free(atom);
        window_ = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(c_, window_, selection_, XCB_CURRENT_TIME);
        // Tell clients already watching that a tray manager has arrived.
        auto* manager = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, 7, "MANAGER"), nullptr);
        if (manager) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = root;
            event.type = manager->atom;
            event.data.data32[0] = XCB_CURRENT_TIME;
            event.data.data32[1] = selection_;
            event.data.data32[2] = window_;
            xcb_send_event(c_, 0, root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&event));
            std::free(manager);
        }
        auto* owner =
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection_), nullptr);
        owns_ = owner && owner->owner == window_;
        std::free(owner);
    }
    ~TrayStandIn() { xcb_disconnect(c_); }
    TrayStandIn(const TrayStandIn&) = delete;
    TrayStandIn& operator=(const TrayStandIn&) = delete;

    bool owns() const { return owns_; }

private:
    xcb_connection_t* c_ = nullptr;
    xcb_atom_t selection_ = XCB_NONE;
    xcb_window_t window_ = XCB_NONE;
    bool owns_ = false;
};

FormOptions noAutoconnect() {
    FormOptions options;
    options.iniText = "[default]\nautoconnect=0\n";
    return options;
}

void roundTrip() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    QVERIFY(x11);
    xcb_connection_t* c = x11->connection();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// Qt follows the tray window it last found, and asks to hear of its
// destruction with a request it queues lazily. Before a stand-in goes away,
// Qt must have handled every event so far (an earlier tray's end, this one's
// arrival) and the server must hold the request that follows from them, or
// the destruction passes unseen and Qt keeps reporting a tray.
void settleQtWithXServer() {
    for (int i = 0; i < 3; ++i) {
        roundTrip();
        QCoreApplication::processEvents();
    }
    roundTrip();
}

// Minimises with the option on and says whether the window is still mapped.
bool staysVisibleWhenMinimised(FormFixture& fx) {
    fx->show();
    if (!QTest::qWaitForWindowExposed(&*fx))
        return false;
    fx.control<tw::TCheckBox>("chkHideOnMinimize")->setChecked(true);
    fx->showMinimized();
    // The hide, when it comes, comes at the next turn of the event loop.
    QTest::qWait(200);
    return fx->isVisible();
}

} // namespace

class TestHideOnMinimize : public QObject {
    Q_OBJECT
private slots:
    void withoutATrayTheWindowIsOnlyMinimised();
    void withATrayOnlyTheTrayIconIsLeft();
    void aTrayGoneSinceStartUpNoLongerHides();
    void startedInTheTrayTheWindowWaitsHidden();
};

void TestHideOnMinimize::withoutATrayTheWindowIsOnlyMinimised() {
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    FormFixture fx(noAutoconnect());
    QVERIFY(!fx.control<QSystemTrayIcon>("MyTrayicon")->isVisible());
    QVERIFY(staysVisibleWhenMinimised(fx));
    QVERIFY(fx->isMinimized());
}

void TestHideOnMinimize::withATrayOnlyTheTrayIconIsLeft() {
    TrayStandIn tray;
    QVERIFY(tray.owns());
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 5000);
    FormFixture fx(noAutoconnect());
    QVERIFY(fx.control<QSystemTrayIcon>("MyTrayicon")->isVisible());
    QVERIFY(!staysVisibleWhenMinimised(fx));
    // Unticked, minimising is ordinary again.
    fx.control<tw::TCheckBox>("chkHideOnMinimize")->setChecked(false);
    fx->showNormal();
    fx->showMinimized();
    QTest::qWait(200);
    QVERIFY(fx->isVisible());
}

void TestHideOnMinimize::aTrayGoneSinceStartUpNoLongerHides() {
    auto tray = std::make_unique<TrayStandIn>();
    QVERIFY(tray->owns());
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 5000);
    FormFixture fx(noAutoconnect());
    QVERIFY(fx.control<QSystemTrayIcon>("MyTrayicon")->isVisible());
    settleQtWithXServer();
    tray.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!QSystemTrayIcon::isSystemTrayAvailable(), 5000);
    QVERIFY(staysVisibleWhenMinimised(fx));
}

void TestHideOnMinimize::startedInTheTrayTheWindowWaitsHidden() {
    TrayStandIn tray;
    QVERIFY(tray.owns());
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 5000);
    FormOptions options = noAutoconnect();
    options.startAsPainted = false;
    options.configure = [](tw::AppConfig& config) { config.startInTray = true; };
    FormFixture fx(options);
    fx->ShowAtStart();
    // Never shown, yet started as a painted window would be.
    QTRY_VERIFY(fx->WebSockets != nullptr);
    QVERIFY(!fx->isVisible());
    QVERIFY(fx.control<QSystemTrayIcon>("MyTrayicon")->isVisible());
    // The tray icon's click shows it.
    fx->MyTrayiconClick(nullptr);
    QTRY_VERIFY(fx->isVisible() && !fx->isMinimized());
}

QTEST_MAIN(TestHideOnMinimize)
#include "tst_hide_on_minimize.moc"
