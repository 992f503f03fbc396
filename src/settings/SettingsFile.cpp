// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsFile.h"

namespace tw {

// Holds the settings document in memory and replaces it with what was written after each
// successful write; an empty path reads no file.
SettingsFile::SettingsFile(std::filesystem::path path)
    : path_(std::move(path)), read_(path_.empty() ? IniFileRead{} : readIniFile(path_)) {}

std::optional<QString> SettingsFile::write(const std::function<void(IniFile&)>& edit) {
    IniFile written;
    if (const auto failure = editIniFile(path_, edit, &written))
        return QString::fromStdString(*failure);
    // Reached only on success: a failed write leaves ini() as it was.
    read_.ini = std::move(written);
    return std::nullopt;
}

QStringList SettingsFile::failureRow(const QString& failure) {
    return {QStringLiteral("Settings error"), QString(), QString(), failure};
}

} // namespace tw
