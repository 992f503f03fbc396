// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeliveryQueue.h"

namespace tw::forwarding {

// Holds a destination's unsent events within a limit and works out how long its service's rate
// holds back the next message.
void DeliveryQueue::push(const AlertEvent& event) {
    if (events_.size() >= limit_)
        dropOldest();
    events_.append(event);
}

QList<AlertEvent> DeliveryQueue::take(qsizetype count) {
    QList<AlertEvent> taken = events_.first(std::min(count, events_.size()));
    events_.remove(0, taken.size());
    return taken;
}

void DeliveryQueue::putBack(const QList<AlertEvent>& events) {
    events_ = events + events_;
    while (events_.size() > limit_)
        dropOldest();
}

void DeliveryQueue::dropOldest() {
    events_.removeFirst();
    ++dropped_;
    ++droppedTotal_;
}

qint64 RateWindow::waitMs(qint64 nowMs) const {
    if (sentAt_.size() < messages_)
        return 0;
    // The send messages_ back must be a full period old. With 2 per 1000 ms, sends at 100 and 400
    // and now at 600, the wait is 100 + 1000 - 600 = 500.
    return std::max<qint64>(0, sentAt_[sentAt_.size() - messages_] + periodMs_ - nowMs);
}

void RateWindow::sent(qint64 nowMs) {
    sentAt_.append(nowMs);
    while (sentAt_.size() > messages_)
        sentAt_.removeFirst();
}

} // namespace tw::forwarding
