// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeskSettings.h"

#include "IniFile.h"

#include <algorithm>
#include <array>

namespace tw {

namespace {

constexpr std::string_view SnoozeKey = "snoozeUntil";
constexpr std::string_view QuietKey = "quietHours";
constexpr std::string_view QuietFromKey = "quietFrom";
constexpr std::string_view QuietToKey = "quietTo";
constexpr std::string_view QuietNotificationsKey = "quietNotifications";
constexpr std::string_view VolumeKey = "volume";
constexpr std::array<std::string_view, 5> OptionKeys{QuietKey, QuietFromKey, QuietToKey,
                                                     QuietNotificationsKey, VolumeKey};
const QString TimeFormat = QStringLiteral("HH:mm");

QTime readTime(const IniFile& ini, std::string_view key, QTime fallback) {
    const auto raw = ini.value(DeskSection, key);
    if (!raw)
        return fallback;
    const QTime time = QTime::fromString(QString::fromStdString(*raw).trimmed(), TimeFormat);
    return time.isValid() ? time : fallback;
}

std::string timeText(QTime time) {
    return time.toString(TimeFormat).toStdString();
}

} // namespace

DeskSettings readDeskSettings(const IniFile& ini) {
    DeskSettings desk;
    if (const auto raw = ini.value(DeskSection, SnoozeKey)) {
        const QDateTime until = QDateTime::fromString(QString::fromStdString(*raw), Qt::ISODate);
        if (until.isValid())
            desk.snoozeUntil = until.toUTC();
    }
    QuietHours& quiet = desk.quietHours;
    quiet.on = ini.readBool(DeskSection, QuietKey, quiet.on);
    quiet.from = readTime(ini, QuietFromKey, quiet.from);
    quiet.to = readTime(ini, QuietToKey, quiet.to);
    quiet.notificationsOff = ini.readBool(DeskSection, QuietNotificationsKey, false);
    const std::int64_t volume = ini.readInteger(DeskSection, VolumeKey, desk.volume);
    if (volume >= 0 && volume <= 100)
        desk.volume = static_cast<int>(volume);
    return desk;
}

void writeDeskOptions(IniFile& ini, const DeskSettings& desk) {
    // A file whose user never touched these options stays as the boxes write it.
    const DeskSettings defaults;
    const bool stored =
        std::any_of(OptionKeys.begin(), OptionKeys.end(), [&ini](std::string_view key) {
            return ini.value(DeskSection, key).has_value();
        });
    if (!stored && desk.quietHours == defaults.quietHours && desk.volume == defaults.volume)
        return;
    const QuietHours& quiet = desk.quietHours;
    ini.setValue(DeskSection, QuietKey, quiet.on ? "1" : "0");
    ini.setValue(DeskSection, QuietFromKey, timeText(quiet.from));
    ini.setValue(DeskSection, QuietToKey, timeText(quiet.to));
    ini.setValue(DeskSection, QuietNotificationsKey, quiet.notificationsOff ? "1" : "0");
    ini.setValue(DeskSection, VolumeKey, std::to_string(desk.volume));
}

void writeSnooze(IniFile& ini, const QDateTime& until) {
    ini.setValue(DeskSection, SnoozeKey,
                 until.isValid() ? until.toUTC().toString(Qt::ISODate).toStdString() : "");
}

} // namespace tw
