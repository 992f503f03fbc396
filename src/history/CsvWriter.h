// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QStringList>
#include <utility>

namespace tw::history {

// RFC 4180 records in UTF-8: CR LF after each record, a field in double
// quotes when it holds a comma, a quote or a line break, quotes doubled.
class CsvWriter {
public:
    static QByteArray field(QStringView text);
    static QByteArray record(const QStringList& cells);

    void append(const QStringList& cells) { text_ += record(cells); }
    const QByteArray& text() const { return text_; }
    QByteArray take() { return std::exchange(text_, {}); }

private:
    QByteArray text_;
};

} // namespace tw::history
