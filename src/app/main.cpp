// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppConfigFile.h"
#include "Application.h"
#include "Autostart.h"
#include "CommandLine.h"
#include "DesktopPlatform.h"
#include "HeadlessRun.h"
#include "HistoryCommand.h"
#include "IniFile.h"
#include "NoDisplay.h"
#include "RunningCopy.h"
#include "SettingsFile.h"
#include "StartGuard.h"
#include "StopSignals.h"
#include "datamod.h"
#include "unit1.h"

#include <QPointer>
#include <QStandardPaths>
#include <cstdio>

int main(int argc, char* argv[]) {
    // Before the application object: --help and mistakes need no display.
    const tw::CommandLine commandLine = tw::parseCommandLine(argc, argv);
    if (commandLine.exitCode) {
        std::fputs(commandLine.message.toLocal8Bit().constData(),
                   *commandLine.exitCode == 0 ? stdout : stderr);
        return *commandLine.exitCode;
    }

    if (!commandLine.exportHistoryFile.empty()) {
        const QCoreApplication app(argc, argv); // no window, no display
        return tw::exportHistoryCommand(
            tw::historyFileFor(commandLine, tw::settingsFileFor(commandLine)),
            commandLine.exportHistoryFile, stdout, stderr);
    }

    if (commandLine.headless)
        return tw::runHeadless(commandLine, argc, argv);

    tw::DisplayStart displayStart; // no display: one line and exit 1
    tw::Application app(argc, argv);
    displayStart.opened();
    QApplication::setApplicationName(QStringLiteral("Tidewatch"));
    QApplication::setApplicationVersion(QStringLiteral(TW_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("tidewatch"));

    // A stop by signal quits as Quit does, once the loop runs: the history
    // closes whole, the recording is written and the socket goes.
    QPointer<TfrmMain> window;
    const tw::StopSignals stopSignals([&window](int) {
        if (window)
            window->close();
        QApplication::quit();
    });

    const std::filesystem::path settingsPath = tw::settingsFileFor(commandLine);
    // One copy per settings file: a second start shows the first one's window.
    tw::RunningCopy runningCopy(settingsPath, tw::RunningCopy::Face::Window);
    const tw::StartVerdict verdict = tw::claimSettingsFile(
        runningCopy, tw::RunningCopy::Face::Window, commandLine, settingsPath);
    if (!verdict.line.isEmpty())
        std::fprintf(stderr, "%s\n", verdict.line.toLocal8Bit().constData());
    if (verdict.exitCode)
        return *verdict.exitCode;
    // Read once: the window takes the settings file's model over.
    auto settings = std::make_shared<tw::SettingsFile>(settingsPath);
    tw::AppConfig config = tw::readAppConfig(settings->ini());
    config.settingsPath = settingsPath;
    config.historyPath = tw::historyFileFor(commandLine, settingsPath);
    config.recordFile = commandLine.recordFile;
    config.replayFile = commandLine.replayFile;
    config.replaySpeed = commandLine.replaySpeed;
    config.reportMissingSounds = true;
    config.firstStartNotice = true;
    config.autostartFile = tw::autostartFileFor(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    config.startInTray = commandLine.tray;
    const std::unique_ptr<tw::Platform> platform = tw::createDesktopPlatform();

    // The listener comes first, so its state is known when the window reports it.
    TDataFunctions DataFunctions(*platform, config.listener);
    TfrmMain frmMain(*platform, &DataFunctions, config, std::move(settings));
    DataFunctions.MainWindow = &frmMain;
    window = &frmMain;
    runningCopy.setShowRequest([&frmMain] { frmMain.BringToFront(); });
    frmMain.ShowAtStart();
    return QApplication::exec();
}
