#include "AppConfigFile.h"
#include "Application.h"
#include "CommandLine.h"
#include "DesktopPlatform.h"
#include "IniFile.h"
#include "datamod.h"
#include "unit1.h"

#include <cstdio>

int main(int argc, char* argv[]) {
    // Before the application object: --help and mistakes need no display.
    const tw::CommandLine commandLine = tw::parseCommandLine(argc, argv);
    if (commandLine.exitCode) {
        std::fputs(commandLine.message.toLocal8Bit().constData(),
                   *commandLine.exitCode == 0 ? stdout : stderr);
        return *commandLine.exitCode;
    }

    tw::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tidewatch"));
    QApplication::setApplicationVersion(QStringLiteral(TW_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("tidewatch"));

    const std::filesystem::path settingsPath =
        commandLine.configFile.empty() ? tw::settingsFilePath() : commandLine.configFile;
    tw::AppConfig config = tw::readAppConfig(tw::IniFile::load(settingsPath));
    config.settingsPath = settingsPath;
    const std::unique_ptr<tw::Platform> platform = tw::createDesktopPlatform();

    // The listener comes first, so its state is known when the window reports it.
    TDataFunctions DataFunctions(*platform, config.listener);
    TfrmMain frmMain(*platform, &DataFunctions, config);
    DataFunctions.MainWindow = &frmMain;
    frmMain.show();
    return QApplication::exec();
}
