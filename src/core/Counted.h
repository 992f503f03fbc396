// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

namespace tw {

// A count and its noun, singular for one: "1 whale order", "0 whale orders",
// "3 whale orders".
inline QString counted(long long count, QStringView one, QStringView many) {
    return QString::number(count) + u' ' + (count == 1 ? one : many).toString();
}

} // namespace tw
