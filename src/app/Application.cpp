// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"

#include <QMessageBox>
#include <exception>

namespace tw {

bool Application::notify(QObject* receiver, QEvent* event) {
    QString failure;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    // Shown after the catch blocks, when the exception is already released, because the modal box
    // runs its own event loop and its events pass through notify again.
    QMessageBox::critical(activeWindow(), QStringLiteral("Tidewatch"), failure);
    return false;
}

} // namespace tw
