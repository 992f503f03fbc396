// SPDX-License-Identifier: GPL-3.0-or-later
// "Start with the desktop" and "start in the tray": the desktop's autostart
// entry, and the first show that --tray asks for.

#include "Autostart.h"
#include "unit1.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>
#include <stdexcept>

void TfrmMain::LoadAutostart() {
    const bool offered = !Config_.autostartFile.empty();
    chkAutostart->setVisible(offered);
    chkAutostartTray->setVisible(offered);
    if (!offered)
        return;
    const tw::AutostartState state = tw::readAutostart(Config_.autostartFile);
    chkAutostart->setChecked(state.on);
    chkAutostartTray->setChecked(state.tray);
}

void TfrmMain::SaveAutostart() {
    if (Config_.autostartFile.empty())
        return;
    const tw::AutostartState wanted{chkAutostart->isChecked(),
                                    chkAutostart->isChecked() && chkAutostartTray->isChecked()};
    if (tw::readAutostart(Config_.autostartFile) == wanted)
        return; // an entry the user keeps by hand stays as it is
    const QString program = QCoreApplication::applicationFilePath();
    const QString real = QFileInfo(program).canonicalFilePath();
    if (const auto failure =
            tw::applyAutostart(Config_.autostartFile, wanted, real.isEmpty() ? program : real,
                               QString::fromStdString(Config_.settingsPath.string())))
        throw std::runtime_error("Unable to set up starting with the desktop: " + *failure);
}

void TfrmMain::ShowAtStart() {
    if (!Config_.startInTray) {
        show();
        return;
    }
    // Without a tray nothing could show a hidden window: minimised instead.
    if (!TrayIconShown())
        showMinimized();
    // Not painted until shown: what waits for the first paint starts now.
    QTimer::singleShot(0, this, [this] { StartAfterFirstPaint(); });
}
