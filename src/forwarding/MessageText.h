// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The words a chat service shows for each event, and how queued events
// fold into one message.

#include "AlertEvent.h"

#include <QList>
#include <QString>

namespace tw::forwarding {

// One line, led by the event's UTC time: "12:00:05 UTC Whale Buy $1,250,000
// on XBTUSD, level 3".
QString messageLine(const AlertEvent& event);

// "(3 older events dropped)"
QString droppedLine(qint64 dropped);

// How many of the events, from the first, fit into one message of at most
// maxLength characters (with the dropped line when dropped > 0); at least
// one, which is cut when it alone is too long.
qsizetype eventsThatFit(const QList<AlertEvent>& events, qint64 dropped, int maxLength);

// The first count events, one line each, after the dropped line.
QString foldedText(const QList<AlertEvent>& events, qsizetype count, qint64 dropped, int maxLength);

} // namespace tw::forwarding
