// SPDX-License-Identifier: GPL-3.0-or-later
#include "PowerCaption.h"

#include <QStringBuilder>

namespace tw {

// Joins both totals into one line; they pass through double, so values above 2^53 may be rounded.
QString PowerCaption::of(std::uint64_t buys, std::uint64_t sells) {
    return u"Bulls $" % buys_.of(static_cast<double>(buys)) % u" vs Bears $" %
           sells_.of(static_cast<double>(sells));
}

} // namespace tw
