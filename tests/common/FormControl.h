// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reaches a control of the main window by its object name; the window keeps
// its widgets to itself. A missing control ends the test program at once,
// naming it, rather than failing later on a null pointer.

#include "Controls.h"
#include "EventListView.h"
#include "VCDProgress.h"

#include <QGroupBox>
#include <QObject>
#include <QPushButton>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QtGlobal>

namespace tw::test {

template <class T> T* control(const QObject& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control \"%s\" of type %s on the window", name, T::staticMetaObject.className());
    return found;
}

} // namespace tw::test
