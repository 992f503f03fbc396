// SPDX-License-Identifier: GPL-3.0-or-later
#include "JsonBody.h"

namespace tw::listener {

// Cuts the JSON part out of a received line by looking only for its braces and the word POST,
// without parsing the JSON.
QByteArray cutJsonObject(QByteArrayView text) {
    const qsizetype open = text.indexOf('{');
    if (open < 0 || !text.contains('}'))
        return {};
    return text.sliced(open).toByteArray();
}

QByteArray extractJsonBody(QByteArrayView line) {
    if (!line.contains(QByteArrayView("POST")))
        return {};
    return cutJsonObject(line);
}

} // namespace tw::listener
