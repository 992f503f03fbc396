// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineReader.h"

#include <utility>

namespace tw::listener {

namespace {
// Builds a line from single bytes, applying backspace and tab edits first, and hands the buffer
// over once it ends with the line end.
constexpr char Backspace = 8;
constexpr char Tab = 9;
constexpr qsizetype TabWidth = 8;
} // namespace

LineReader::LineReader(QByteArray lineEnd, bool lineEdit)
    : lineEnd_(std::move(lineEnd)), lineEdit_(lineEdit) {}

std::optional<QByteArray> LineReader::push(char byte) {
    if (lineEdit_ && byte == Backspace) {
        if (!line_.isEmpty())
            line_.chop(1);
        return std::nullopt;
    }
    // With 3 bytes buffered a tab adds 5 spaces; with 8 it adds 8.
    if (lineEdit_ && byte == Tab)
        line_.append(TabWidth - line_.size() % TabWidth, ' ');
    else
        line_.append(byte);
    // Tested before the size limit, so a line completed by the byte that passes the limit is still
    // returned.
    if (!lineEnd_.isEmpty() && line_.endsWith(lineEnd_))
        return std::exchange(line_, QByteArray());
    if (line_.size() > MaxLineBytes) {
        line_.clear();
        overflowed_ = true;
    }
    return std::nullopt;
}

QByteArray LineReader::takeRest() {
    return std::exchange(line_, QByteArray());
}

} // namespace tw::listener
