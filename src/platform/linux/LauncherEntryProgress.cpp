// SPDX-License-Identifier: GPL-3.0-or-later
#include "LauncherEntryProgress.h"

#include <QDBusMessage>
#include <QVariantMap>
#include <algorithm>

namespace tw {

LauncherEntryProgress::LauncherEntryProgress(QDBusConnection bus) : bus_(std::move(bus)) {
    quiet_.setSingleShot(true);
    quiet_.setInterval(MinInterval);
    QObject::connect(&quiet_, &QTimer::timeout, &quiet_, [this] { sendPending(); });
}

LauncherEntryProgress::~LauncherEntryProgress() {
    // A value still waiting for its turn is the latest one: it goes out now.
    quiet_.stop();
    sendPending();
}

LauncherEntryProgress::Payload LauncherEntryProgress::payloadFor(std::int64_t value,
                                                                 std::int64_t maximum) {
    Payload p;
    if (maximum > 0)
        p.progress =
            std::clamp(static_cast<double>(value) / static_cast<double>(maximum), 0.0, 1.0);
    // An empty bar is shown as no bar, as the Windows taskbar does.
    p.visible = p.progress > 0.0;
    return p;
}

void LauncherEntryProgress::setProgress(std::int64_t value, std::int64_t maximum) {
    pending_ = payloadFor(value, maximum);
    if (!quiet_.isActive())
        sendPending();
}

void LauncherEntryProgress::sendPending() {
    if (!pending_)
        return;
    const Payload payload = *pending_;
    pending_.reset();
    if (lastSent_ == payload)
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(ObjectPath, Interface, QStringLiteral("Update"));
    const QVariantMap properties{{QStringLiteral("progress"), payload.progress},
                                 {QStringLiteral("progress-visible"), payload.visible}};
    signal << AppUri << properties;
    // Without a session bus there is no dock to tell; nothing is reported.
    if (bus_.isConnected())
        bus_.send(signal);
    lastSent_ = payload;
    ++sent_;
    quiet_.start();
}

} // namespace tw
