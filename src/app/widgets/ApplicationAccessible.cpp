// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApplicationAccessible.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace tw {

namespace {

// Adds the open popups to the application's accessible children, after those the Qt base class
// lists. The popup list is built afresh on each call, so an index holds only until a popup opens
// or closes. An event filter on the application reports those changes and closes the menus once an
// item is triggered; announcePopups installs it.
QWidgetList openPopups() {
    QWidgetList popups;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowType() == Qt::Popup && widget->isVisible())
            popups << widget;
    }
    return popups;
}

// Sees every popup open and close, application-wide. A menu item picked
// through assistive technology (its action triggered, not clicked) closes
// its menus as a click does, instead of leaving them open.
class PopupWatcher final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool shown = event->type() == QEvent::Show;
        // Only popups being shown or hidden matter here; returning false lets the event go on to
        // its target.
        if ((!shown && event->type() != QEvent::Hide) || !watched->isWidgetType() ||
            static_cast<QWidget*>(watched)->windowType() != Qt::Popup)
            return false;
        if (auto* menu = qobject_cast<QMenu*>(watched))
            shown ? closeWhenPicked(menu) : forget(menu);
        QAccessibleEvent reorder(qApp, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reorder);
        return false;
    }

private:
    void closeWhenPicked(QMenu* menu) {
        // A menu shown again may hold other actions; dropping the old connections first leaves one
        // per action.
        forget(menu);
        QList<QMetaObject::Connection>& connections = picks_[menu];
        for (QAction* action : menu->actions()) {
            // A submenu is a popup itself and gets its own connections when shown.
            if (action->menu() || action->isSeparator())
                continue;
            connections << connect(action, &QAction::triggered, this, [] {
                // Closing whichever popup is active until none is left takes the parent menus down
                // along with a submenu.
                while (QWidget* popup = QApplication::activePopupWidget())
                    popup->close();
            });
        }
    }
    void forget(QMenu* menu) {
        for (const QMetaObject::Connection& connection : picks_.take(menu))
            disconnect(connection);
    }

    QHash<QMenu*, QList<QMetaObject::Connection>> picks_;
};

} // namespace

void TApplicationAccessible::announcePopups() {
    static QPointer<PopupWatcher> watcher;
    // The QPointer turns null when the application deletes the watcher, its child, so a later
    // application gets a new one.
    if (!qApp || watcher)
        return;
    watcher = new PopupWatcher(qApp);
    qApp->installEventFilter(watcher);
}

int TApplicationAccessible::childCount() const {
    return QAccessibleApplication::childCount() + static_cast<int>(openPopups().size());
}

QAccessibleInterface* TApplicationAccessible::child(int index) const {
    const int windows = QAccessibleApplication::childCount();
    if (index < windows)
        return QAccessibleApplication::child(index);
    // With 2 windows and 1 popup open, index 2 gives popups.at(0) and index 3 gives null.
    const QWidgetList popups = openPopups();
    return index - windows < popups.size()
               ? QAccessible::queryAccessibleInterface(popups.at(index - windows))
               : nullptr;
}

int TApplicationAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (const int index = QAccessibleApplication::indexOfChild(child); index >= 0)
        return index;
    if (!child)
        return -1;
    // An object that is no widget casts to null, which the list never holds, so the result is -1.
    const auto at = openPopups().indexOf(qobject_cast<QWidget*>(child->object()));
    return at < 0 ? -1 : QAccessibleApplication::childCount() + static_cast<int>(at);
}

QAccessibleInterface* TApplicationAccessible::create(const QString& className, QObject* object) {
    if (className != QLatin1String("QApplication") || object != qApp)
        return nullptr;
    return new TApplicationAccessible;
}

} // namespace tw
