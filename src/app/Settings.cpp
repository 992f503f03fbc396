// SPDX-License-Identifier: GPL-3.0-or-later
#include "IniFile.h"
#include "SettingsFile.h"
#include "SettingsKeys.h"
#include "WindowSettings.h"
#include "unit1.h"

#include <QPushButton>
#include <QStackedWidget>
#include <stdexcept>

namespace {

// The name in the table must match an object on the form, or a debug build stops at the assertion.
tw::TCheckBox* boxFor(const TfrmMain& form, const tw::SettingsKey& key) {
    auto* box = form.findChild<tw::TCheckBox*>(QString::fromLatin1(key.checkBox));
    Q_ASSERT(box);
    return box;
}

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

void TfrmMain::LoadSettings() {
    const tw::IniFile& ini = Settings_->ini();
    // Setting a box to a new state runs its click action at once.
    for (const tw::SettingsKey& key : tw::SettingsKeys)
        boxFor(*this, key)
            ->setChecked(ini.readBool(tw::SettingsSection, key.key, key.defaultValue));

    LoadDeskSettings(ini);
    LoadAutostart();
    // The place and split from the state file, the notice from the settings.
    Window_ = tw::readWindowSettings(tw::IniFile::load(tw::windowStatePath(Config_.settingsPath)));
    const tw::WindowSettings notice = tw::readWindowSettings(ini);
    Window_.noticeDismissed = notice.noticeDismissed;
    Window_.noticeTradingKeysSeen = notice.noticeTradingKeysSeen;
    chkStayOnTopClick(chkStayOnTop);
    chkTransparencyClick(chkTransparency);
    chkHideOnMinimizeClick(chkHideOnMinimize);
    chkDontDisplayMarketPriceClick(chkDontDisplayMarketPrice);

    const QString settingsError = QStringLiteral("Settings error");
    if (Settings_->refused())
        AddEventRowNow(
            {settingsError, QString(), QString(),
             QStringLiteral("Settings file %1 cannot be read (%2); using the defaults")
                 .arg(fromStd(Config_.settingsPath.string()), fromStd(Settings_->readError()))});
    for (const QString& note : Config_.notes)
        AddEventRowNow({settingsError, QString(), QString(), note});
    // Autoconnect waits for StartAfterFirstPaint.
}

void TfrmMain::SaveSettings() {
    ReportSettingsWrite(Settings_->write([this](tw::IniFile& ini) {
        for (const tw::SettingsKey& key : tw::settingsKeysInSaveOrder())
            ini.setValue(tw::SettingsSection, key.key, boxFor(*this, key)->isChecked() ? "1" : "0");
        SaveDeskOptions(ini);
    }));
}

void TfrmMain::RzButton1Click(QObject*) {
    SaveSettings(); // a failed write is a row
    QString failure;
    try {
        SaveListenerSecret();
    } catch (const std::exception& e) {
        failure = QString::fromStdString(e.what());
    }
    // Apart from the options: a failure here keeps none of them from being saved.
    try {
        SaveAutostart();
    } catch (const std::exception& e) {
        failure += (failure.isEmpty() ? QString() : QStringLiteral("\n")) +
                   QString::fromStdString(e.what());
    }
    MainPageControl->setCurrentIndex(0);
    if (!failure.isEmpty())
        ErrorBox(failure);
}
