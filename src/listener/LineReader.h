// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace tw::listener {

// More bytes than this without a line end are dropped, so a client that never
// ends its line cannot grow the buffer without bound.
inline constexpr qsizetype MaxLineBytes = 65536;

// The line mode of a raw TCP client: bytes are edited as they arrive (a
// backspace removes the character in front of it, a tab becomes spaces up to
// the next multiple of eight) and cut into lines at the line end.
class LineReader {
public:
    explicit LineReader(QByteArray lineEnd = QByteArrayLiteral("\r\n"), bool lineEdit = true);

    // Takes one received byte; gives the finished line, its line end
    // included, when this byte completes one.
    std::optional<QByteArray> push(char byte);
    // The text buffered without a line end; the buffer is empty afterwards.
    QByteArray takeRest();
    qsizetype buffered() const { return line_.size(); }
    // The text buffered so far (edited), without a line end.
    QByteArrayView pending() const { return line_; }
    // Whether a line has ever run past MaxLineBytes and been dropped.
    bool overflowed() const { return overflowed_; }

private:
    QByteArray lineEnd_;
    bool lineEdit_;
    bool overflowed_ = false;
    QByteArray line_;
};

} // namespace tw::listener
