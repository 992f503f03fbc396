// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>

namespace tw {

class TCaptionLabel;

// What assistive technology reads from a panel or status pane that paints
// its own caption: static text named by the caption, so a reader finds
// the value a sighted user sees.
class TCaptionAccessible final : public QAccessibleWidget {
public:
    explicit TCaptionAccessible(TCaptionLabel* label);
    QString text(QAccessible::Text t) const override;

    // For QAccessible::installFactory.
    static QAccessibleInterface* create(const QString& className, QObject* object);
};

// Installs the interfaces of the window's self-painting widgets and of the
// application with its open menus (once).
void installAccessibleFactories();

} // namespace tw
