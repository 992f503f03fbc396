// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleObject>

namespace tw {

// The application as assistive technology walks it: its windows, and
// besides them every popup menu while it is open (Qt leaves popups out), so
// a screen reader can read and pick "15 minutes" from the snooze menu, the
// tray menu or a context menu.
class TApplicationAccessible final : public QAccessibleApplication {
public:
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    // For QAccessible::installFactory.
    static QAccessibleInterface* create(const QString& className, QObject* object);
    // From then on, a popup that opens or closes tells assistive technology
    // that the application's children changed (once).
    static void announcePopups();
};

} // namespace tw
