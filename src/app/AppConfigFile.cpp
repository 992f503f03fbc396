/*
 * Reads the stream and listener settings from the settings file and decides which whales.ini to
 * use. Each key is looked up with the default AppConfig's value as its fallback, so readAppConfig
 * gives a complete configuration even from an empty file. The path functions look beside the
 * executable first and otherwise name a file in the configuration folder without creating it.
 */
#include "AppConfigFile.h"

#include "IniFile.h"

#include <QCoreApplication>
#include <QDir>

namespace tw {

namespace {

QString readText(const IniFile& ini, const char* section, const char* key,
                 const QString& fallback) {
    const auto raw = ini.value(section, key);
    // Missing and empty are treated alike.
    return raw && !raw->empty() ? QString::fromStdString(*raw) : fallback;
}

quint16 readPort(const IniFile& ini, const char* section, quint16 fallback) {
    const auto port = ini.readInteger(section, "port", fallback);
    // Tested before the cast, as 70000 would otherwise wrap to port 4464.
    return port > 0 && port <= 65535 ? static_cast<quint16>(port) : fallback;
}

} // namespace

AppConfig readAppConfig(const IniFile& ini) {
    AppConfig config;
    config.stream.host = readText(ini, "stream", "host", config.stream.host);
    config.stream.port = readPort(ini, "stream", config.stream.port);
    config.stream.caFile = readText(ini, "stream", "cafile", config.stream.caFile);
    config.listener.address = readText(ini, "listener", "address", config.listener.address);
    config.listener.port = readPort(ini, "listener", config.listener.port);
    config.listener.allow = readText(ini, "listener", "allow", config.listener.allow);
    return config;
}

std::filesystem::path settingsFilePath(const std::filesystem::path& executableDir,
                                       const std::filesystem::path& configHome) {
    const auto portable = executableDir / "whales.ini";
    // With an error code, a failed check reads as no portable file instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(portable, ec))
        return portable;
    return configHome / "tidewatch" / "whales.ini";
}

std::filesystem::path settingsFilePath() {
    // A relative value is ignored, as it would depend on the working directory.
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    const std::filesystem::path configHome =
        !xdg.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(xdg))
            ? std::filesystem::path(xdg.toStdString())
            : std::filesystem::path(QDir::homePath().toStdString()) / ".config";
    return settingsFilePath(QCoreApplication::applicationDirPath().toStdString(), configHome);
}

} // namespace tw
