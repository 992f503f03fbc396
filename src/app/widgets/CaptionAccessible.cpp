// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaptionAccessible.h"

#include "ApplicationAccessible.h"
#include "Controls.h"
#include "VCDProgressAccessible.h"

#include <QApplication>

namespace tw {

TCaptionAccessible::TCaptionAccessible(TCaptionLabel* label)
    : QAccessibleWidget(label, QAccessible::StaticText) {}

QString TCaptionAccessible::text(QAccessible::Text t) const {
    if (t != QAccessible::Name)
        return QAccessibleWidget::text(t);
    if (const QString name = widget()->accessibleName(); !name.isEmpty())
        return name;
    return static_cast<const TCaptionLabel*>(widget())->caption();
}

QAccessibleInterface* TCaptionAccessible::create(const QString& className, QObject* object) {
    // Asked for each class from the most derived up: the base answers for all.
    if (className != QLatin1String("tw::TCaptionLabel"))
        return nullptr;
    auto* label = qobject_cast<TCaptionLabel*>(object);
    return label ? new TCaptionAccessible(label) : nullptr;
}

void installAccessibleFactories() {
    // Qt keeps each factory once, however often it is installed.
    QAccessible::installFactory(&TCaptionAccessible::create);
    QAccessible::installFactory(&TVCDProgressAccessible::create);
    QAccessible::installFactory(&TApplicationAccessible::create);
    // The bridge may have asked for the application's interface before: the
    // one it got then gives way to the one that lists open menus.
    if (QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
        app && !dynamic_cast<TApplicationAccessible*>(app)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(app));
        QAccessible::queryAccessibleInterface(qApp);
    }
    TApplicationAccessible::announcePopups();
}

} // namespace tw
