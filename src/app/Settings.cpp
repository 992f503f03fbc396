#include "IniFile.h"
#include "SettingsKeys.h"
#include "unit1.h"

#include <QPushButton>
#include <QStackedWidget>
#include <stdexcept>

namespace {

tw::TCheckBox* boxFor(const TfrmMain& form, const tw::SettingsKey& key) {
    auto* box = form.findChild<tw::TCheckBox*>(QString::fromLatin1(key.checkBox));
    Q_ASSERT(box);
    return box;
}

} // namespace

void TfrmMain::LoadSettings() {
    const tw::IniFile ini = tw::IniFile::load(Config_.settingsPath);
    // Setting a box to a new state runs its click action at once.
    for (const tw::SettingsKey& key : tw::SettingsKeys)
        boxFor(*this, key)
            ->setChecked(ini.readBool(tw::SettingsSection, key.key, key.defaultValue));

    chkStayOnTopClick(chkStayOnTop);
    chkTransparencyClick(chkTransparency);
    chkHideOnMinimizeClick(chkHideOnMinimize);
    chkDontDisplayMarketPriceClick(chkDontDisplayMarketPrice);

    if (chkAutoconnect->isChecked())
        btnConnectClick(btnConnect);
}

void TfrmMain::SaveSettings() {
    const std::filesystem::path& path = Config_.settingsPath;
    tw::IniFile ini = tw::IniFile::load(path);
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    for (const tw::SettingsKey& key : tw::settingsKeysInSaveOrder()) {
        ini.setValue(tw::SettingsSection, key.key, boxFor(*this, key)->isChecked() ? "1" : "0");
        if (!tw::saveIniFile(ini, path))
            throw std::runtime_error("Unable to write to " + path.string());
    }
}

void TfrmMain::RzButton1Click(QObject*) {
    QString failure;
    try {
        SaveSettings();
    } catch (const std::exception& e) {
        failure = QString::fromStdString(e.what());
    }
    MainPageControl->setCurrentIndex(0);
    if (!failure.isEmpty())
        ErrorBox(failure);
}
