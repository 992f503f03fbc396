// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IniFile.h"

#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <optional>

namespace tw {

// The one owner of the settings file: read once at start into its model,
// and written only through write(), which keeps what it does not own.
class SettingsFile {
public:
    explicit SettingsFile(std::filesystem::path path);

    const std::filesystem::path& path() const { return path_; }
    // The document as read at start, with every write since.
    const IniFile& ini() const { return read_.ini; }
    // There at start but not readable as a file; why.
    bool refused() const { return read_.refused(); }
    const std::string& readError() const { return read_.error; }

    // The one writer: reads the file as it is now (a change made by hand
    // meanwhile, comments, unknown keys and their spelling stay), lets
    // `edit` change it, and replaces the file safely, creating its folder. A
    // file that cannot be read is left as it is. The failure, naming the
    // file and the reason; nothing when written.
    std::optional<QString> write(const std::function<void(IniFile&)>& edit);

    // How a failed write is reported, everywhere: one row.
    static QStringList failureRow(const QString& failure);

private:
    std::filesystem::path path_;
    IniFileRead read_;
};

} // namespace tw
