// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeadlessRun.h"

#include "AppConfigFile.h"
#include "HeadlessMonitor.h"
#include "HeadlessPlatform.h"
#include "HistoryCommand.h"
#include "IniFile.h"
#include "RunningCopy.h"
#include "StartGuard.h"
#include "StopSignals.h"
#include "datamod.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

namespace tw {

namespace {

void status(int priority, const QString& text) {
    std::fprintf(stderr, "<%d>%s\n", priority, text.toUtf8().constData());
    std::fflush(stderr);
}

} // namespace

int runHeadless(const CommandLine& commandLine, int argc, char* argv[]) {
    const QCoreApplication app(argc, argv); // no window, no display
    QCoreApplication::setApplicationName(QStringLiteral("Tidewatch"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TW_VERSION));

    // SIGHUP (the end of an SSH session) stops the run as SIGTERM does.
    const StopSignals stopSignals([](int) { QCoreApplication::quit(); });
    if (!stopSignals.watching()) {
        status(3, QStringLiteral("Tidewatch: cannot watch for SIGTERM"));
        return 1;
    }

    const std::filesystem::path settingsPath = settingsFileFor(commandLine);
    // One copy per settings file, whichever face started first: alerts are
    // never forwarded twice.
    RunningCopy runningCopy(settingsPath, RunningCopy::Face::Headless);
    const StartVerdict verdict =
        claimSettingsFile(runningCopy, RunningCopy::Face::Headless, commandLine, settingsPath);
    if (!verdict.line.isEmpty())
        status(verdict.priority, verdict.line);
    if (verdict.exitCode)
        return *verdict.exitCode;
    const IniFile settings = IniFile::load(settingsPath);
    AppConfig config = readAppConfig(settings);
    config.settingsPath = settingsPath;
    config.historyPath = historyFileFor(commandLine, settingsPath);
    config.recordFile = commandLine.recordFile;
    config.replayFile = commandLine.replayFile;
    config.replaySpeed = commandLine.replaySpeed;

    status(6, QStringLiteral("Tidewatch %1 headless, settings %2")
                  .arg(QStringLiteral(TW_VERSION), QString::fromStdString(settingsPath.string())));
    int result = 0;
    {
        HeadlessPlatform platform; // no sounds, no notifications
        TDataFunctions listener(platform, config.listener);
        HeadlessMonitor monitor(platform, &listener, config, settings, stderr);
        // A replay's end ends the run; quit() before exec() would be lost.
        monitor.onRunEnded([&app](int exitCode) {
            QTimer::singleShot(0, &app, [exitCode] { QCoreApplication::exit(exitCode); });
        });
        monitor.start();
        result = QCoreApplication::exec();
        monitor.flush();
    } // the history and the recording close here
    status(6, QStringLiteral("Tidewatch stopped"));
    return result;
}

} // namespace tw
