// SPDX-License-Identifier: GPL-3.0-or-later
#include "HistoryRow.h"

#include <array>
#include <utility>

namespace tw::history {

namespace {

// Names, not numbers, go into the file so that it reads well in any SQLite
// shell and survives reordering of the enum.
constexpr std::array<std::pair<RowKind, const char16_t*>, 6> Names{{
    {RowKind::Summary, u"summary"},
    {RowKind::Signal, u"signal"},
    {RowKind::Disconnect, u"disconnect"},
    {RowKind::Listener, u"listener"},
    {RowKind::Notice, u"notice"},
    {RowKind::Liquidation, u"liquidation"},
}};

} // namespace

QString kindName(RowKind kind) {
    for (const auto& [k, name] : Names)
        if (k == kind)
            return QString::fromUtf16(name);
    return QStringLiteral("notice");
}

std::optional<RowKind> kindFromName(QStringView name) {
    for (const auto& [k, text] : Names)
        if (name == QStringView(text))
            return k;
    return std::nullopt;
}

} // namespace tw::history
