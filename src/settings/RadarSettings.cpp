// SPDX-License-Identifier: GPL-3.0-or-later
#include "RadarSettings.h"

#include "IniFile.h"

namespace tw {

// Builds the size tiers from the [tiers] entries in file order, turning each line that does not
// read into a note and carrying on with the next.
radar::SizeTiers readTiers(const IniFile& ini, QStringList& notes) {
    radar::SizeTiers tiers;
    for (const IniFile::Entry& entry : ini.entries("tiers")) {
        std::string asset = entry.key;
        // Only ASCII letters change: "btc" is set as "BTC", while a note keeps the file's
        // spelling.
        for (char& c : asset)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        const radar::TierLine line = radar::SizeTiers::readLine(entry.value);
        if (!line.bounds) {
            notes << QStringLiteral("[tiers] %1: %2; the line is skipped")
                         .arg(QString::fromStdString(entry.key),
                              QString::fromStdString(line.problem));
            continue;
        }
        tiers.set(asset, *line.bounds);
    }
    return tiers;
}

} // namespace tw
