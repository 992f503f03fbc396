// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>

class TVCDProgress;

// What assistive technology reads from the gauge: a progress bar named by
// its left caption, whose value is the position and whose value text is the
// right caption as shown.
class TVCDProgressAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TVCDProgressAccessible(TVCDProgress* gauge);

    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant&) override {} // read-only
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    // For QAccessible::installFactory.
    static QAccessibleInterface* create(const QString& className, QObject* object);

private:
    TVCDProgress* gauge() const;
};
