// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AlertEvent.h"

#include <QList>

namespace tw::forwarding {

// The events one destination has still to send, oldest first. A full queue
// drops its oldest and counts them until a delivered message has said so.
class DeliveryQueue {
public:
    explicit DeliveryQueue(qsizetype limit) : limit_(std::max<qsizetype>(limit, 1)) {}

    void push(const AlertEvent& event);
    const QList<AlertEvent>& events() const { return events_; }
    bool empty() const { return events_.isEmpty(); }
    qsizetype size() const { return events_.size(); }
    // Dropped since the last delivery that reported them.
    qint64 dropped() const { return dropped_; }
    qint64 droppedTotal() const { return droppedTotal_; }

    // The first count events, for one message.
    QList<AlertEvent> take(qsizetype count);
    // A message that did not arrive: its events go back to the front.
    void putBack(const QList<AlertEvent>& events);
    // A delivered message told of this many dropped events.
    void reported(qint64 dropped) { dropped_ -= dropped; }

private:
    void dropOldest();

    qsizetype limit_;
    QList<AlertEvent> events_;
    qint64 dropped_ = 0;
    qint64 droppedTotal_ = 0;
};

// A service's rate: at most n messages in any period, by their send times
// in milliseconds of a steady clock.
class RateWindow {
public:
    RateWindow(int messages, int periodMs)
        : messages_(std::max(messages, 1)), periodMs_(periodMs) {}
    // 0: a message may go now.
    qint64 waitMs(qint64 nowMs) const;
    void sent(qint64 nowMs);

private:
    int messages_;
    int periodMs_;
    QList<qint64> sentAt_;
};

} // namespace tw::forwarding
