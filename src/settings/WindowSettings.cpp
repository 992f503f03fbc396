// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSettings.h"

#include "IniFile.h"

#include <QString>
#include <QStringList>
#include <limits>

namespace tw {

namespace {

// Converts the [window] section to and from WindowSettings. Reading checks each number on its own
// and then accepts position, size and split only as complete pairs, so a half-edited file never
// gives half a position. The writers set only the keys they have values for and leave the others
// in the document as they are; saving the document is up to the caller.
constexpr std::string_view XKey = "x";
constexpr std::string_view YKey = "y";
constexpr std::string_view WidthKey = "width";
constexpr std::string_view HeightKey = "height";
constexpr std::string_view MaximizedKey = "maximized";
constexpr std::string_view SplitKey = "split";
constexpr std::string_view NoticeKey = "noticeDismissed";
constexpr std::string_view NoticeTradingKeysKey = "noticeTradingKeys";
// Larger than any desktop; a bigger value is an edited file.
constexpr std::int64_t MaxCoordinate = 100000;

// Gives the value only when it lies from `low` to MaxCoordinate, both included. The check is made
// in 64 bits before the cast, so a huge number cannot wrap into a plausible one.
std::optional<int> coordinate(const IniFile& ini, std::string_view key, std::int64_t low) {
    const auto raw = ini.value(WindowSection, key);
    if (!raw)
        return std::nullopt;
    const auto value = parseIniInteger(*raw);
    if (!value || *value < low || *value > MaxCoordinate)
        return std::nullopt;
    return static_cast<int>(*value);
}

// "300, 120" gives {300, 120}, since spaces around a part are trimmed; "300", "300,x" and "300,-1"
// all give an empty list. Zero is accepted for a pane.
QList<int> parseSplit(const std::string& text) {
    QList<int> sizes;
    for (const QString& part : QString::fromStdString(text).split(u',')) {
        bool ok = false;
        const int size = part.trimmed().toInt(&ok);
        if (!ok || size < 0 || size > MaxCoordinate)
            return {};
        sizes << size;
    }
    return sizes.size() == 2 ? sizes : QList<int>{};
}

} // namespace

std::filesystem::path windowStatePath(const std::filesystem::path& settingsPath) {
    std::filesystem::path state = settingsPath;
    // stem() drops only the last extension, so "a.b.ini" becomes "a.b.window.ini" in the same
    // folder.
    state.replace_filename(settingsPath.stem().string() + ".window.ini");
    return state;
}

WindowSettings readWindowSettings(const IniFile& ini) {
    WindowSettings window;
    // Positions may be negative, as on a screen left of or above the main one; sizes start at 1.
    const auto x = coordinate(ini, XKey, -MaxCoordinate);
    const auto y = coordinate(ini, YKey, -MaxCoordinate);
    if (x && y)
        window.framePos = QPoint(*x, *y);
    const auto width = coordinate(ini, WidthKey, 1);
    const auto height = coordinate(ini, HeightKey, 1);
    if (width && height)
        window.size = QSize(*width, *height);
    window.maximized = ini.readBool(WindowSection, MaximizedKey, false);
    if (const auto split = ini.value(WindowSection, SplitKey))
        window.split = parseSplit(*split);
    window.noticeDismissed = ini.readBool(WindowSection, NoticeKey, false);
    window.noticeTradingKeysSeen = ini.readBool(WindowSection, NoticeTradingKeysKey, false);
    return window;
}

void writeWindowGeometry(IniFile& ini, const WindowSettings& window) {
    if (window.framePos) {
        ini.setValue(WindowSection, XKey, std::to_string(window.framePos->x()));
        ini.setValue(WindowSection, YKey, std::to_string(window.framePos->y()));
    }
    if (window.size) {
        ini.setValue(WindowSection, WidthKey, std::to_string(window.size->width()));
        ini.setValue(WindowSection, HeightKey, std::to_string(window.size->height()));
    }
    ini.setValue(WindowSection, MaximizedKey, window.maximized ? "1" : "0");
    // Without exactly two panes the key is not touched, so a split saved earlier survives.
    if (window.split.size() == 2)
        ini.setValue(WindowSection, SplitKey,
                     std::to_string(window.split[0]) + ',' + std::to_string(window.split[1]));
}

void writeNoticeDismissed(IniFile& ini, bool tradingKeysSeen) {
    ini.setValue(WindowSection, NoticeKey, "1");
    // The flag is only ever raised here: a later dismissal with the keys off does not take back an
    // earlier "1".
    if (tradingKeysSeen)
        ini.setValue(WindowSection, NoticeTradingKeysKey, "1");
}

bool noticeWanted(const WindowSettings& window, bool tradingKeysOn) {
    if (!window.noticeDismissed)
        return true;
    // Dismissed with the keys off, the notice returns once they are on; dismissing it then records
    // both flags and it stays away.
    return tradingKeysOn && !window.noticeTradingKeysSeen;
}

} // namespace tw
