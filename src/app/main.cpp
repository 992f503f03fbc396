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
    // A recording or a replay needs a copy of its own: that start says so.
    tw::RunningCopy runningCopy(settingsPath);
    const char* const ownCopyOption = !commandLine.recordFile.empty()   ? "--record"
                                      : !commandLine.replayFile.empty() ? "--replay"
                                                                        : nullptr;
    switch (runningCopy.claim(ownCopyOption ? tw::RunningCopy::Ask::Nothing
                                            : tw::RunningCopy::Ask::Show)) {
    case tw::RunningCopy::Claim::ShownThere:
        return 0;
    case tw::RunningCopy::Claim::RunningThere:
        std::fprintf(stderr,
                     "tidewatch: %s not started: Tidewatch already runs with %s; quit it first, "
                     "or start with another --config\n",
                     ownCopyOption, settingsPath.c_str());
        return 1;
    case tw::RunningCopy::Claim::Ours:
    case tw::RunningCopy::Claim::Failed:
        break;
    }
    tw::AppConfig config = tw::readAppConfig(tw::IniFile::load(settingsPath));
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
    TfrmMain frmMain(*platform, &DataFunctions, config);
    DataFunctions.MainWindow = &frmMain;
    window = &frmMain;
    runningCopy.setShowRequest([&frmMain] { frmMain.BringToFront(); });
    frmMain.ShowAtStart();
    return QApplication::exec();
}
