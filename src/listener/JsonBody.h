// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace tw::listener {

// The JSON object of a one-line signal: when the line holds "POST" and both
// braces (in any order), the line from its first "{" on, line end included;
// otherwise empty.
QByteArray extractJsonBody(QByteArrayView line);

// The text from its first "{" on when it holds both braces; otherwise empty.
QByteArray cutJsonObject(QByteArrayView text);

} // namespace tw::listener
