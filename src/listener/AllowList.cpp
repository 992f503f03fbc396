// SPDX-License-Identifier: GPL-3.0-or-later
#include "AllowList.h"

namespace tw::listener {

// Turns a comma-separated text into IPv4 ranges, setting aside entries that do not parse, then
// tests a peer's address against those ranges until one contains it.
AllowList AllowList::parse(QStringView text) {
    AllowList list;
    for (const QStringView part : text.split(u',')) {
        const QString entry = part.trimmed().toString();
        if (entry.isEmpty())
            continue;
        // A lone address gets prefix 32 and so matches only itself; a subnet that fails to parse
        // comes back with length -1, which the check below rejects.
        const auto range = entry.contains(u'/') ? QHostAddress::parseSubnet(entry)
                                                : QPair<QHostAddress, int>(QHostAddress(entry), 32);
        if (range.first.protocol() != QAbstractSocket::IPv4Protocol || range.second < 0 ||
            range.second > 32) {
            list.rejected_ << entry;
            continue;
        }
        list.ranges_.push_back(range);
    }
    return list;
}

bool AllowList::allows(const QHostAddress& peer) const {
    bool isV4 = false;
    const quint32 v4 = peer.toIPv4Address(&isV4);
    if (!isV4)
        return false;
    const QHostAddress address(v4);
    for (const auto& range : ranges_) {
        if (address.isInSubnet(range))
            return true;
    }
    return false;
}

} // namespace tw::listener
