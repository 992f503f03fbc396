#include "LauncherEntryProgress.h"

namespace tw {

void LauncherEntryProgress::setProgress(std::int64_t value, std::int64_t maximum) {
    Q_UNUSED(value);
    Q_UNUSED(maximum);
}

} // namespace tw
