// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tw {

// What the first-start notice says, from the facts of this start.
struct NoticeFacts {
    QStringList markets; // the followed markets' names, "BitMEX XBTUSD"
    bool notificationsOn = false;
    QString soundProblem; // why sounds cannot play; empty: they can
    bool listenerUp = false;
    quint16 listenerPort = 80;
    QString program;      // the executable, for setcap
    QString settingsFile; // where [listener] port= goes
    // The trading keys' text when the hidden mode is on.
    std::optional<QString> tradingKeys;
};

// One paragraph per fact: what is followed, where to add markets, the
// notifications, sounds that cannot play, the signal listener's port and,
// when on, the trading keys.
QStringList firstStartNotice(const NoticeFacts& facts);

// Ports below this one need privileges on Linux.
inline constexpr quint16 FirstUnprivilegedPort = 1024;

} // namespace tw
