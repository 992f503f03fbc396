// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHostAddress>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace tw::listener {

// The senders allowed to deliver signals: IPv4 addresses and CIDR ranges.
class AllowList {
public:
    // Comma-separated entries such as "127.0.0.0/8, 52.89.214.238"; entries
    // that are not IPv4 addresses or ranges are left out and kept in
    // rejectedEntries().
    static AllowList parse(QStringView text);

    // An IPv4-mapped IPv6 peer counts as its IPv4 address.
    bool allows(const QHostAddress& peer) const;
    const QStringList& rejectedEntries() const { return rejected_; }
    qsizetype size() const { return static_cast<qsizetype>(ranges_.size()); }

private:
    std::vector<QPair<QHostAddress, int>> ranges_;
    QStringList rejected_;
};

} // namespace tw::listener
