// SPDX-License-Identifier: GPL-3.0-or-later
#include "Autostart.h"

#include "IniFile.h"
#include "RegularFile.h"

#include <system_error>

namespace tw {

namespace {

constexpr std::string_view EntrySection = "Desktop Entry";

bool reserved(QChar c) {
    return QStringLiteral(" \t\n\"'\\><~|&;$*?#()`").contains(c);
}

QString quoted(const QString& argument) {
    QString arg;
    bool quote = argument.isEmpty();
    for (const QChar c : argument) {
        quote = quote || reserved(c);
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            arg += u'\\';
        arg += c;
    }
    // Only reserved characters are escaped, so an argument left unquoted has none.
    arg = quote ? u'"' + arg + u'"' : argument;
    arg.replace(u'%', QStringLiteral("%%"));
    return arg;
}

// A desktop file's string value: backslash, newline, tab and return escaped.
QString stringValue(const QString& text) {
    QString value;
    for (const QChar c : text) {
        if (c == u'\\')
            value += QStringLiteral("\\\\");
        else if (c == u'\n')
            value += QStringLiteral("\\n");
        else if (c == u'\t')
            value += QStringLiteral("\\t");
        else if (c == u'\r')
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

bool isTrue(const std::optional<std::string>& value) {
    return value && (*value == "true" || *value == "1");
}

bool isFalse(const std::optional<std::string>& value) {
    return value && (*value == "false" || *value == "0");
}

} // namespace

std::filesystem::path autostartFileFor(const QString& configFolder) {
    if (configFolder.isEmpty())
        return {};
    return std::filesystem::path(configFolder.toStdString()) / "autostart" / AutostartFileName;
}

QString desktopExecLine(const QStringList& arguments) {
    QStringList parts;
    for (const QString& argument : arguments)
        parts << quoted(argument);
    return stringValue(parts.join(u' '));
}

std::string autostartEntry(const QString& program, const QString& settingsFile, bool tray) {
    QStringList arguments{program, QStringLiteral("--config"), settingsFile};
    if (tray)
        arguments << QStringLiteral("--tray");
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tidewatch\n"
           "Comment=Whale monitor for crypto traders, started with the desktop\n"
           "Exec=" +
           desktopExecLine(arguments).toStdString() +
           "\n"
           "Icon=tidewatch\n"
           "Terminal=false\n"
           "Categories=Office;Finance;\n"
           "X-GNOME-Autostart-enabled=true\n";
}

AutostartState readAutostart(const std::filesystem::path& file) {
    const FileRead read = readRegularFile(file);
    if (read.status != FileRead::Status::Read)
        return {};
    const IniFile entry = IniFile::parse(read.bytes);
    if (!entry.hasSection(EntrySection) || isTrue(entry.value(EntrySection, "Hidden")) ||
        isFalse(entry.value(EntrySection, "X-GNOME-Autostart-enabled")))
        return {};
    AutostartState state;
    state.on = true;
    const QString exec = QString::fromStdString(entry.readString(EntrySection, "Exec", ""));
    state.tray = exec.endsWith(QStringLiteral(" --tray")) || exec.contains(u" --tray ");
    return state;
}

std::optional<std::string> applyAutostart(const std::filesystem::path& file,
                                          const AutostartState& state, const QString& program,
                                          const QString& settingsFile) {
    std::error_code ec;
    if (!state.on) {
        if (std::filesystem::remove(file, ec) || !ec)
            return std::nullopt;
        return "cannot remove " + file.string() + ": " + ec.message();
    }
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    const FileWrite written =
        replaceRegularFile(file, autostartEntry(program, settingsFile, state.tray));
    if (written)
        return std::nullopt;
    return "cannot write " + file.string() + ": " + written.error;
}

} // namespace tw
