// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QDBusPendingCallWatcher;

namespace tw {

// Notifications through org.freedesktop.Notifications with the information
// icon. Calls are asynchronous and return at once; each notification names
// the previous one as replaces_id, so a new one replaces the one still shown.
// Where the bus or the service is missing the notification goes to the
// fallback; without a fallback it is dropped. Nothing here fails.
class DesktopNotifier {
public:
    using Fallback = std::function<void(const QString&, const QString&, int)>;

    // The session bus, looked up at the first notification.
    DesktopNotifier();
    explicit DesktopNotifier(const QDBusConnection& bus);
    ~DesktopNotifier();
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    void show(const QString& title, const QString& text, int timeoutSecs);
    void setFallback(Fallback fallback) { fallback_ = std::move(fallback); }

    // The service's id of the last notification it accepted; 0 before any.
    quint32 currentId() const { return currentId_; }
    // Whether a call still waits for the service's answer.
    bool busy() const { return inFlight_.has_value(); }

private:
    struct Notification {
        QString title;
        QString text;
        int timeoutSecs = 0;
    };

    void send(Notification notification);
    void answered(QDBusPendingCallWatcher* watcher);
    void fallBack(const Notification& notification) const;

    std::optional<QDBusConnection> bus_;
    QObject context_;
    Fallback fallback_;
    quint32 currentId_ = 0;
    std::optional<Notification> inFlight_;
    // Only the newest one waits: it would replace any older one at once.
    std::optional<Notification> waiting_;
};

} // namespace tw
