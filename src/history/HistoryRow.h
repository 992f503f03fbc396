// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tw::history {

// What produced a row; kept so that later readers can tell rows apart
// without parsing their texts.
enum class RowKind {
    Summary,     // whale window summary
    Signal,      // chart signal or an unreadable signal
    Disconnect,  // "Disconnected..." row
    Listener,    // listener status at start-up
    Notice,      // history, recording and replay notes
    Liquidation, // a liquidation or a cascade of them
};

QString kindName(RowKind kind);
std::optional<RowKind> kindFromName(QStringView name);

struct HistoryRow {
    qint64 id = 0;     // store order: larger is newer
    qint64 timeMs = 0; // UTC, milliseconds since the Unix epoch
    QString caption;
    QStringList subItems; // up to five (the fifth: the market), exactly as shown
    RowKind kind = RowKind::Notice;
};

} // namespace tw::history
