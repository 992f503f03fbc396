// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AlertGate.h"

#include <QDateTime>
#include <string_view>

namespace tw {

class IniFile;

// The options of the [desk] section: snooze, quiet hours and volume. They
// stay out of [default], whose keys, order and meaning belong to the boxes.
struct DeskSettings {
    QDateTime snoozeUntil; // UTC; invalid: not snoozed
    QuietHours quietHours;
    int volume = 100; // percent, as the slider shows it

    friend bool operator==(const DeskSettings&, const DeskSettings&) = default;
};

inline constexpr std::string_view DeskSection = "desk";

// A missing or malformed value gives its default.
DeskSettings readDeskSettings(const IniFile& ini);
// Quiet hours and volume, written by "Save & Go Back" once they differ from
// the defaults or are in the file already.
void writeDeskOptions(IniFile& ini, const DeskSettings& desk);
// The snooze, written the moment it starts or ends.
void writeSnooze(IniFile& ini, const QDateTime& until);

} // namespace tw
