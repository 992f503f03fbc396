/*
 * Builds the start-up configuration from the settings file and decides where that file lives.
 * readAppConfig starts from the defaults of AppConfig and replaces them key by key; a rejected
 * port or CA file leaves a line in config.notes and does not stop the reading. Of the two
 * settingsFilePath functions, the one with parameters makes the choice, and the other supplies the
 * program's folder and the user's configuration folder.
 */
#include "AppConfigFile.h"

#include "IniFile.h"
#include "ListenerSecret.h"
#include "RegularFile.h"

#include <QCoreApplication>
#include <QDir>

namespace tw {

namespace {

// A key with an empty value is treated like a missing one, so a default cannot be blanked from the
// file.
QString readText(const IniFile& ini, const char* section, const char* key,
                 const QString& fallback) {
    const auto raw = ini.value(section, key);
    return raw && !raw->empty() ? QString::fromStdString(*raw) : fallback;
}

// A value quoted in a note, cut short when it is long.
QString quoted(const std::string& raw) {
    constexpr qsizetype Shown = 40;
    const QString text = QString::fromStdString(raw);
    // A value of 50 characters appears as its first 40 followed by three dots; one of exactly 40
    // is shown whole.
    return text.size() <= Shown ? text : text.first(Shown) + QStringLiteral("...");
}

// A missing or empty port takes the fallback silently. Only a value that was written but cannot be
// used adds a note.
quint16 readPort(const IniFile& ini, const char* section, const QString& name, quint16 fallback,
                 QStringList& notes) {
    const auto raw = ini.value(section, "port");
    if (!raw || raw->empty())
        return fallback;
    const auto port = parseIniInteger(*raw);
    // The range is checked before the cast because quint16 would wrap 65536 to 0 and 65537 to 1.
    if (port && *port > 0 && *port <= 65535)
        return static_cast<quint16>(*port);
    notes << QStringLiteral("%1 port %2 is not a valid port; using %3")
                 .arg(name, quoted(*raw))
                 .arg(fallback);
    return fallback;
}

// Looks only for a begin marker with an end marker after it; the certificate between them is not
// decoded. The view points into file, which therefore has to outlive the searches.
bool holdsPemCertificate(const QString& path) {
    const FileRead file = readRegularFile(path.toStdString());
    const std::string_view bytes = file.bytes;
    const auto begin = bytes.find("-----BEGIN CERTIFICATE-----");
    return file.status == FileRead::Status::Read && begin != std::string_view::npos &&
           bytes.find("-----END CERTIFICATE-----", begin) != std::string_view::npos;
}

} // namespace

AppConfig readAppConfig(const IniFile& ini) {
    AppConfig config;
    config.stream.host = readText(ini, "stream", "host", config.stream.host);
    config.stream.port =
        readPort(ini, "stream", QStringLiteral("Stream"), config.stream.port, config.notes);
    config.stream.caFile = readText(ini, "stream", "cafile", config.stream.caFile);
    if (!config.stream.caFile.isEmpty() && !holdsPemCertificate(config.stream.caFile)) {
        // Trusting nothing would fail every attempt; the system's roots still serve.
        config.notes << QStringLiteral(
                            "CA file %1 cannot be read; using the system's trusted roots")
                            .arg(config.stream.caFile);
        config.stream.caFile.clear();
    }
    config.listener.address = readText(ini, "listener", "address", config.listener.address);
    config.listener.port =
        readPort(ini, "listener", QStringLiteral("Listener"), config.listener.port, config.notes);
    config.listener.allow = readText(ini, "listener", "allow", config.listener.allow);
    if (const auto secret = ini.value("listener", "secret")) {
        // The marker stands in place of a secret and is not one itself: it sets secretKept and
        // leaves the secret field at its default.
        if (*secret == ListenerSecretMarker)
            config.listener.secretKept = true;
        else
            config.listener.secret = QByteArray::fromStdString(*secret);
    }
    return config;
}

std::filesystem::path settingsFilePath(const std::filesystem::path& executableDir,
                                       const std::filesystem::path& configHome) {
    const auto portable = executableDir / "whales.ini";
    std::error_code ec;
    // The error_code form does not throw, so a path that cannot be examined counts as no portable
    // file.
    if (std::filesystem::is_regular_file(portable, ec))
        return portable;
    return configHome / "tidewatch" / "whales.ini";
}

std::filesystem::path settingsFilePath() {
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    // The XDG rules allow only absolute paths in this variable, so a relative one is ignored and
    // ~/.config is used.
    const std::filesystem::path configHome =
        !xdg.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(xdg))
            ? std::filesystem::path(xdg.toStdString())
            : std::filesystem::path(QDir::homePath().toStdString()) / ".config";
    return settingsFilePath(QCoreApplication::applicationDirPath().toStdString(), configHome);
}

} // namespace tw
