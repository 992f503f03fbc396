// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace tw {

namespace {

// Sends desktop notifications over D-Bus, one call at a time. show() passes a notification to
// send() when no call is open and otherwise parks it in waiting_, overwriting one parked before.
// The reply reaches answered() through the event loop. There a success stores the id that the next
// call names, an error goes to the fallback, and a parked notification is then sent.
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString AppName = QStringLiteral("Tidewatch");
const QString InformationIcon = QStringLiteral("dialog-information");
// A service that does not answer in this time counts as missing.
constexpr int CallTimeoutMs = 5000;

} // namespace

DesktopNotifier::DesktopNotifier() = default;

DesktopNotifier::DesktopNotifier(const QDBusConnection& bus) : bus_(bus) {}

DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::show(const QString& title, const QString& text, int timeoutSecs) {
    Notification notification{title, text, timeoutSecs};
    if (inFlight_) {
        // The id to replace is not known yet; send once the answer is in.
        waiting_ = std::move(notification);
        return;
    }
    send(std::move(notification));
}

void DesktopNotifier::send(Notification notification) {
    if (!bus_)
        bus_ = QDBusConnection::sessionBus();
    if (!bus_->isConnected()) {
        // inFlight_ stays empty here, so the next show() comes straight back to this check instead
        // of parking.
        fallBack(notification);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Service, QStringLiteral("Notify"));
    // Some daemons show a CR literally; the body's line breaks are plain LF.
    QString body = notification.text;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // An id of 0, as before the first accepted call, replaces nothing. The timeout goes out in
    // milliseconds: 5 seconds become 5000.
    call << AppName << currentId_ << InformationIcon << notification.title << body << QStringList()
         << QVariantMap() << static_cast<qint32>(notification.timeoutSecs * 1000);
    // context_ owns the watcher and is the receiver of the connection, so an answer cannot reach a
    // destroyed notifier through the captured this.
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call, CallTimeoutMs), &context_);
    inFlight_ = std::move(notification);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_,
                     [this](QDBusPendingCallWatcher* w) { answered(w); });
}

void DesktopNotifier::answered(QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    const QDBusPendingReply<quint32> reply = *watcher;
    if (reply.isError())
        fallBack(*inFlight_);
    else
        currentId_ = reply.value();
    // Cleared only after the fallback has run: a show() made from inside it still sees a call in
    // flight and parks its notification.
    inFlight_.reset();
    if (waiting_) {
        Notification next = std::move(*waiting_);
        // Emptied before sending, or the next answer would send the same notification again.
        waiting_.reset();
        send(std::move(next));
    }
}

void DesktopNotifier::fallBack(const Notification& notification) const {
    if (fallback_)
        fallback_(notification.title, notification.text, notification.timeoutSecs);
}

} // namespace tw
