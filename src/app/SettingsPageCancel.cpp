// SPDX-License-Identifier: GPL-3.0-or-later
// Esc on the Settings page: back to the first page without saving, as a
// dialog's Cancel would, so the page's options are as they were when it
// was opened. "Save & Go Back" stays the one way to keep them.

#include "unit1.h"

#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QStackedWidget>
#include <QTimeEdit>

namespace {

constexpr int SettingsPage = 1;

} // namespace

void TfrmMain::BuildSettingsPageCancel() {
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setObjectName(QStringLiteral("scSettingsCancel"));
    escape->setContext(Qt::WindowShortcut); // wherever the focus is; the page checks it is shown
    connect(escape, &QShortcut::activated, this, [this] { SettingsPageCancel(nullptr); });
    RzButton1->setToolTip(QStringLiteral("Saves the options and goes back; Esc goes back "
                                         "without saving"));
}

void TfrmMain::RememberSettingsPage() {
    SettingsAsOpened_ = {};
    for (const tw::TCheckBox* box : TabSheet4->findChildren<tw::TCheckBox*>())
        SettingsAsOpened_.boxes.emplace_back(box->objectName(), box->isChecked());
    for (const tw::TRadioGroup* group : TabSheet4->findChildren<tw::TRadioGroup*>())
        SettingsAsOpened_.groups.emplace_back(group->objectName(), group->itemIndex());
    SettingsAsOpened_.quietFrom = txtQuietFrom->time();
    SettingsAsOpened_.quietTo = txtQuietTo->time();
    SettingsAsOpened_.volume = trkVolume->value();
    SettingsAsOpened_.taken = true;
}

void TfrmMain::SettingsPageCancel(QObject*) {
    if (MainPageControl->currentIndex() != SettingsPage)
        return;
    if (SettingsAsOpened_.taken) {
        // A box set back runs its click action, as a user's click would.
        for (const auto& [name, checked] : SettingsAsOpened_.boxes)
            if (auto* box = TabSheet4->findChild<tw::TCheckBox*>(name))
                box->setChecked(checked);
        for (const auto& [name, index] : SettingsAsOpened_.groups)
            if (auto* group = TabSheet4->findChild<tw::TRadioGroup*>(name))
                group->setItemIndex(index);
        txtQuietFrom->setTime(SettingsAsOpened_.quietFrom);
        txtQuietTo->setTime(SettingsAsOpened_.quietTo);
        trkVolume->setValue(SettingsAsOpened_.volume);
    }
    // A secret typed or cleared is dropped, as it is never shown.
    txtListenerSecret->clear();
    ListenerSecretCleared_ = false;
    ShowListenerSecretState();
    MainPageControl->setCurrentIndex(0);
}
