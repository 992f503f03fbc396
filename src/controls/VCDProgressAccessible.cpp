// SPDX-License-Identifier: GPL-3.0-or-later
#include "VCDProgressAccessible.h"

#include "VCDProgress.h"

// Presents the gauge to assistive technology as a progress bar. create() makes the interface for a
// gauge widget, and from then on each query reads the gauge's current state through gauge(), so no
// copy can go out of date. The numbers come through the value interface and the captions through
// text().
TVCDProgressAccessible::TVCDProgressAccessible(TVCDProgress* gauge)
    : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

TVCDProgress* TVCDProgressAccessible::gauge() const {
    return static_cast<TVCDProgress*>(widget());
}

QString TVCDProgressAccessible::text(QAccessible::Text t) const {
    switch (t) {
    case QAccessible::Name:
        // A name set on the widget wins over the left caption.
        if (const QString name = widget()->accessibleName(); !name.isEmpty())
            return name;
        return gauge()->CaptionLeft().trimmed();
    case QAccessible::Value:
        return gauge()->shownRightCaption();
    default:
        return QAccessibleWidget::text(t);
    }
}

void* TVCDProgressAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast must come before the conversion to void*: the value interface is a second base
    // class, whose address differs from that of this.
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QVariant TVCDProgressAccessible::currentValue() const {
    return QVariant::fromValue<qint64>(gauge()->ProgressPosition());
}

QVariant TVCDProgressAccessible::maximumValue() const {
    return QVariant::fromValue<qint64>(gauge()->ProgressMax());
}

QVariant TVCDProgressAccessible::minimumValue() const {
    return QVariant::fromValue<qint64>(0);
}

QVariant TVCDProgressAccessible::minimumStepSize() const {
    return QVariant::fromValue<qint64>(1);
}

QAccessibleInterface* TVCDProgressAccessible::create(const QString& className, QObject* object) {
    // A null result lets Qt go on to its other factories.
    if (className != QLatin1String("TVCDProgress"))
        return nullptr;
    auto* gauge = qobject_cast<TVCDProgress*>(object);
    return gauge ? new TVCDProgressAccessible(gauge) : nullptr;
}
