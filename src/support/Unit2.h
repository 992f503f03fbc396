// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The support dialog: the maker's receiving addresses, each with a button that
// copies it. Created for one showing by the main window's "Donate" button.

#include "Platform.h"
#include "SupportValues.h"

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmSupport : public QDialog {
    Q_OBJECT

public:
    TfrmSupport(QWidget* owner, tw::Platform& platform,
                tw::SupportValues values = tw::builtInSupportValues());

    QLabel* Label1 = nullptr;
    QLineEdit* txteth = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtbtc = nullptr;
    QPushButton* btnbtc = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* txtdot = nullptr;
    QPushButton* btndot = nullptr;
    QLabel* Label3 = nullptr;
    QFrame* RzPanel2 = nullptr;
    QPushButton* Button2 = nullptr;

    void Button1Click(QObject* Sender);
    void btnbtcClick(QObject* Sender);
    void btndotClick(QObject* Sender);
    void Button2Click(QObject* Sender);

private:
    void copyAddress(const QLineEdit* edit, const QString& value);

    tw::Platform& Platform_;
    tw::SupportValues Values_;
};
