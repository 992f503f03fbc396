/*
 * Runs the program without a window: it reads the settings, starts a monitor and blocks in the Qt
 * event loop until SIGTERM or SIGINT. The signal handler only writes one byte into a socket pair;
 * a notifier in the loop reads that byte and quits the loop. Control then comes back to
 * runHeadless, which flushes and destroys the monitor and returns the loop's exit code.
 */
#include "HeadlessRun.h"

#include "AppConfigFile.h"
#include "HeadlessMonitor.h"
#include "HeadlessPlatform.h"
#include "HistoryCommand.h"
#include "IniFile.h"
#include "datamod.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace tw {

namespace {

// The loop reads end 0 and the handler writes end 1. At file scope because a signal handler is
// passed no context of its own.
int signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: the event loop reads the byte.
void onStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// systemd takes a leading "<n>" as the line's priority: 3 is an error, 6 is information.
void status(int priority, const QString& text) {
    std::fprintf(stderr, "<%d>%s\n", priority, text.toUtf8().constData());
    std::fflush(stderr);
}

} // namespace

int runHeadless(const CommandLine& commandLine, int argc, char* argv[]) {
    const QCoreApplication app(argc, argv); // no window, no display
    QCoreApplication::setApplicationName(QStringLiteral("Tidewatch"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TW_VERSION));

    // The pair must exist before sigaction below, since the handler writes to it as soon as a
    // signal comes.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        status(3, QStringLiteral("Tidewatch: cannot watch for SIGTERM"));
        return 1;
    }
    QSocketNotifier stopNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    const std::filesystem::path settingsPath = settingsFileFor(commandLine);
    const IniFile settings = IniFile::load(settingsPath);
    AppConfig config = readAppConfig(settings);
    // Set after readAppConfig, because these values come from the command line and not from the
    // settings file.
    config.settingsPath = settingsPath;
    config.historyPath = historyFileFor(commandLine, settingsPath);
    config.recordFile = commandLine.recordFile;
    config.replayFile = commandLine.replayFile;
    config.replaySpeed = commandLine.replaySpeed;

    status(6, QStringLiteral("Tidewatch %1 headless, settings %2")
                  .arg(QStringLiteral(TW_VERSION), QString::fromStdString(settingsPath.string())));
    int result = 0;
    {
        // The monitor is given the platform and the listener, so it is declared last and destroyed
        // first.
        HeadlessPlatform platform; // no sounds, no notifications
        TDataFunctions listener(platform, config.listener);
        HeadlessMonitor monitor(platform, &listener, config, settings, stderr);
        monitor.start();
        result = QCoreApplication::exec();
        monitor.flush();
    } // the history and the recording close here
    status(6, QStringLiteral("Tidewatch stopped"));
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    return result;
}

} // namespace tw
