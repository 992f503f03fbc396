#include "DesktopNotifier.h"

namespace tw {

void DesktopNotifier::show(const QString& title, const QString& text, int timeoutSecs) {
    if (fallback_)
        fallback_(title, text, timeoutSecs);
}

} // namespace tw
