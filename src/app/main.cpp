#include "AppConfigFile.h"
#include "Application.h"
#include "DesktopPlatform.h"
#include "IniFile.h"
#include "datamod.h"
#include "unit1.h"

int main(int argc, char* argv[]) {
    tw::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tidewatch"));
    QApplication::setApplicationVersion(QStringLiteral(TW_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("tidewatch"));

    const std::filesystem::path settingsPath = tw::settingsFilePath();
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
