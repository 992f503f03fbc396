#include "AppConfig.h"
#include "DesktopPlatform.h"
#include "IniFile.h"
#include "datamod.h"
#include "unit1.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tidewatch"));
    QApplication::setApplicationVersion(QStringLiteral(TW_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("tidewatch"));

    tw::AppConfig config = tw::readAppConfig(tw::IniFile::load(tw::settingsFilePath()));
    config.settingsPath = tw::settingsFilePath();
    const std::unique_ptr<tw::Platform> platform = tw::createDesktopPlatform();

    // The listener comes first, so its state is known when the window reports it.
    TDataFunctions DataFunctions(*platform, config.listener);
    TfrmMain frmMain(*platform, &DataFunctions, config);
    DataFunctions.MainWindow = &frmMain;
    frmMain.show();
    return QApplication::exec();
}
