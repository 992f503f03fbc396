// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of the start-up benchmark: a label in a window, from the same Qt.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Hello"));
    label.show();
    return QApplication::exec();
}
