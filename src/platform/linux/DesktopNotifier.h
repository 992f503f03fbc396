#pragma once

#include <QString>

#include <functional>

namespace tw {

// Notifications through org.freedesktop.Notifications, with a fallback.
class DesktopNotifier {
public:
    using Fallback = std::function<void(const QString&, const QString&, int)>;

    void show(const QString& title, const QString& text, int timeoutSecs);
    void setFallback(Fallback fallback) { fallback_ = std::move(fallback); }

private:
    Fallback fallback_;
};

} // namespace tw
