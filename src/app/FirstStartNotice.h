// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <QStringList>

class QLabel;
class QPushButton;

namespace tw {

// A band above the power panel with a few lines of help and "Dismiss";
// no event row. Screen readers read it as "First start notice" with its
// text, and the button by its name and description.
class FirstStartNotice final : public QFrame {
    Q_OBJECT
public:
    explicit FirstStartNotice(QWidget* parent = nullptr);
    void setLines(const QStringList& lines);
    QString text() const;

signals:
    void dismissed();

private:
    QLabel* text_;
    QPushButton* dismiss_;
};

} // namespace tw
