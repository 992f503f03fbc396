// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader finds in the window: the panels, the status panes and
// the gauge through Qt's accessibility interfaces, with their current values
// and an event for each change.

#include "FormFixture.h"
#include "VCDProgress.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

using tw::test::FormFixture;

namespace {

struct Announced {
    QObject* object;
    QAccessible::Event type;
};
QList<Announced> announced;

void record(QAccessibleEvent* event) {
    announced.append({event->object(), event->type()});
}

bool wasAnnounced(QObject* object, QAccessible::Event type) {
    return std::any_of(announced.cbegin(), announced.cend(),
                       [&](const Announced& a) { return a.object == object && a.type == type; });
}

// One way of changing what a caption widget shows, as the program does it.
struct CaptionChange {
    const char* control;
    std::function<void(FormFixture&)> change;
    QString shown;
    const char* how = ""; // tells apart two changes of one control
};

const QList<CaptionChange>& captionChanges() {
    static const QList<CaptionChange> changes{
        {"txtPurchaisingPower",
         [](FormFixture& fx) { fx->setPowerCaption("Bulls $1,000,000.00 vs Bears $0.00"); },
         "Bulls $1,000,000.00 vs Bears $0.00"},
        {"txtcountdown", [](FormFixture& fx) { fx->setCountdownCaption("7"); }, "7"},
        {"txtWhaleActivity", [](FormFixture& fx) { fx->setWhaleCountCaption("3"); }, "3"},
        // The analysis leaves numbers; the texts are made at the display tick.
        {"txtPurchaisingPower", [](FormFixture& fx) { fx->setPowerTotals(1'000'000, 0); },
         "Bulls $1,000,000.00 vs Bears $0.00", " from the totals"},
        {"txtWhaleActivity", [](FormFixture& fx) { fx->setWhaleCount(3); }, "3", " from the count"},
        {"TxtMarketPrice",
         [](FormFixture& fx) {
             fx.control<QCheckBox>("chkDontDisplayMarketPrice")->setChecked(true);
             fx->showMarketPrice(31999);
         },
         "Market Price: $31,999.00"},
        {"txtLimitOrder",
         [](FormFixture& fx) { fx.control<tw::TRadioGroup>("chkLimit")->setItemIndex(1); },
         "Market order"},
    };
    return changes;
}

// The names of the menu items below `iface` that a walk down from it meets,
// each under an open popup menu.
void collectOpenMenuItems(QAccessibleInterface* iface, bool inPopup, QStringList& names,
                          int depth = 0) {
    if (!iface || depth > 40)
        return;
    const bool popup = iface->role() == QAccessible::PopupMenu && !iface->state().invisible;
    if (inPopup && iface->role() == QAccessible::MenuItem)
        names << iface->text(QAccessible::Name);
    for (int i = 0; i < iface->childCount(); ++i)
        collectOpenMenuItems(iface->child(i), inPopup || popup, names, depth + 1);
}

// How each menu opens, as a user opens it; the call may run the menu's own loop.
struct MenuOpening {
    const char* name;
    std::function<void(FormFixture&)> open;
    QStringList items; // some of the items it must read
};

const QList<MenuOpening>& menuOpenings() {
    const auto contextMenu = [](QWidget* widget) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                widget->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(widget, &event);
    };
    static const QList<MenuOpening> openings{
        {"snooze menu",
         [](FormFixture& fx) { fx.control<QPushButton>("btnSnooze")->showMenu(); },
         {"15 minutes", "1 hour", "Until 08:00", "End snooze"}},
        {"tray menu",
         [](FormFixture& fx) { fx.control<QMenu>("TrayMenu")->popup(QPoint(200, 200)); },
         {"Hide", "Snooze alerts", "15 minutes"}},
        {"event list's context menu",
         [contextMenu](FormFixture& fx) {
             // A right click lands on the list's viewport.
             contextMenu(fx.control<QAbstractScrollArea>("LstMarketSentiment")->viewport());
         },
         {"Export to CSV…"}},
        {"a text field's context menu",
         [contextMenu](FormFixture& fx) {
             contextMenu(fx.control<QLineEdit>("txtListenerSecret"));
         },
         {"Select All"}},
    };
    return openings;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void captionWidgetsReadAsTheyShow_data();
    void captionWidgetsReadAsTheyShow();
    void gaugeReadsAsAProgressBar();
    void replayPaneReadsItsFile();
    void openMenusAreOnTheTree_data();
    void openMenusAreOnTheTree();
};

void TestAccessibility::initTestCase() {
    // The X11 bridge turns active once it has reached the accessibility
    // bus of the test's session (tests/common/a11y_session.py).
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 20000);
}

void TestAccessibility::init() {
    // Events come here instead of going out on the bus.
    QAccessible::installUpdateHandler(record);
}

void TestAccessibility::cleanup() {
    QAccessible::installUpdateHandler(nullptr);
    announced.clear();
}

void TestAccessibility::captionWidgetsReadAsTheyShow_data() {
    QTest::addColumn<int>("change");
    for (int i = 0; i < captionChanges().size(); ++i)
        QTest::addRow("%s%s", captionChanges().at(i).control, captionChanges().at(i).how) << i;
}

void TestAccessibility::captionWidgetsReadAsTheyShow() {
    QFETCH(int, change);
    const CaptionChange& row = captionChanges().at(change);
    FormFixture fx;
    auto* label = fx.control<tw::TCaptionLabel>(row.control);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::StaticText);
    QCOMPARE(iface->text(QAccessible::Name), label->caption());

    announced.clear();
    row.change(fx);
    fx->flushDisplay();
    QCOMPARE(label->caption(), row.shown);
    QCOMPARE(iface->text(QAccessible::Name), row.shown);
    QVERIFY(wasAnnounced(label, QAccessible::NameChanged));

    // A caption written again unchanged is not announced again.
    announced.clear();
    row.change(fx);
    fx->flushDisplay();
    QVERIFY(!wasAnnounced(label, QAccessible::NameChanged));
}

void TestAccessibility::gaugeReadsAsAProgressBar() {
    FormFixture fx;
    auto* gauge = fx.control<TVCDProgress>("BullGauge");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(gauge);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::ProgressBar);
    // Named by the left caption as shown, without its leading space.
    const QString pressure = iface->text(QAccessible::Name);
    QCOMPARE(QLatin1Char(' ') + pressure, gauge->CaptionLeft());
    QVERIFY(pressure == "buying pressure" || pressure == "selling pressure");
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("50%"));
    QAccessibleValueInterface* value = iface->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toLongLong(), 500);
    QCOMPARE(value->maximumValue().toLongLong(), 1000);
    QCOMPARE(value->minimumValue().toLongLong(), 0);

    // A step inside the shown percentage is not news; crossing one is.
    announced.clear();
    fx->setGaugePosition(505);
    fx->flushDisplay();
    QVERIFY(!wasAnnounced(gauge, QAccessible::ValueChanged));
    fx->setGaugePosition(521);
    fx->flushDisplay();
    QVERIFY(wasAnnounced(gauge, QAccessible::ValueChanged));
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("52%"));
    QCOMPARE(value->currentValue().toLongLong(), 521);

    announced.clear();
    fx->btnToggleClick(nullptr);
    QVERIFY(wasAnnounced(gauge, QAccessible::NameChanged));
    QCOMPARE(iface->text(QAccessible::Name),
             pressure == "buying pressure" ? "selling pressure" : "buying pressure");
}

void TestAccessibility::replayPaneReadsItsFile() {
    tw::test::FormOptions options;
    options.configure = [](tw::AppConfig& config) {
        config.replayFile = TW_TEST_DATA_DIR "/exchange/trade_messages.jsonl";
        config.replaySpeed = 0.0;
    };
    FormFixture fx(options);
    auto* pane = fx.control<tw::TStatusPane>("txtReplay");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(pane);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name),
             QStringLiteral("Replay: " TW_TEST_DATA_DIR "/exchange/trade_messages.jsonl"));
}

void TestAccessibility::openMenusAreOnTheTree_data() {
    QTest::addColumn<int>("opening");
    for (int i = 0; i < menuOpenings().size(); ++i)
        QTest::newRow(menuOpenings().at(i).name) << i;
}

void TestAccessibility::openMenusAreOnTheTree() {
    QFETCH(int, opening);
    const MenuOpening& row = menuOpenings().at(opening);
    FormFixture fx;
    fx->show();
    QVERIFY(QTest::qWaitForWindowExposed(fx.form.get()));
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    QVERIFY(app);
    QStringList closed;
    collectOpenMenuItems(app, false, closed);
    QVERIFY2(closed.isEmpty(), qPrintable(closed.join(u", ")));

    // Read while it is open (inside its own loop, for those that have one).
    QStringList read;
    bool shown = false;
    QTimer reader;
    connect(&reader, &QTimer::timeout, this, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        shown = true;
        reader.stop();
        // The submenu opens inside its parent menu as a user would open it.
        if (auto* menu = qobject_cast<QMenu*>(popup); menu && row.items.contains("15 minutes")) {
            for (QAction* action : menu->actions()) {
                if (action->menu())
                    menu->setActiveAction(action);
            }
            if (QMenu* sub = menu->findChild<QMenu*>(); sub && !sub->isVisible())
                sub->popup(menu->mapToGlobal(QPoint(menu->width(), 0)));
        }
        collectOpenMenuItems(app, false, read);
        while (QWidget* open = QApplication::activePopupWidget())
            open->close();
    });
    reader.start(20);
    announced.clear();
    row.open(fx);
    QTRY_VERIFY_WITH_TIMEOUT(shown, 10000);
    // An item's name may end in its shortcut, after a tab.
    for (const QString& item : row.items)
        QVERIFY2(std::any_of(read.cbegin(), read.cend(),
                             [&](const QString& name) {
                                 return name == item || name.startsWith(item + u'\t');
                             }),
                 qPrintable(item + u" not in " + read.join(u", ")));

    QStringList afterwards;
    collectOpenMenuItems(app, false, afterwards);
    QVERIFY2(afterwards.isEmpty(), qPrintable(afterwards.join(u", ")));
    // A reader that keeps the tree learns of the menu coming and going.
    QVERIFY(wasAnnounced(qApp, QAccessible::ObjectReorder));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
