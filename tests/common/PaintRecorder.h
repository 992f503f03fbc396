// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Notes the rectangle and region of every paint a widget receives; install
// it as an event filter on the widget.

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPaintEvent>
#include <QRect>
#include <QRegion>

namespace tw::test {

class PaintRecorder : public QObject {
public:
    QList<QRect> rects;
    QRegion region;

    void clear() {
        rects.clear();
        region = QRegion();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const auto* paint = static_cast<QPaintEvent*>(event);
            rects.append(paint->rect());
            region |= paint->region();
        }
        return false;
    }
};

} // namespace tw::test
