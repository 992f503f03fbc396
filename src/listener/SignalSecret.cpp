// SPDX-License-Identifier: GPL-3.0-or-later
#include "SignalSecret.h"

#include "SignalRequest.h"

namespace tw::listener {

// Compares secrets without an early exit and works out which secrets a signal body can hold. The
// loop ORs each byte's difference into one value, with zero standing in past the end of `given`;
// the size test catches what that padding alone would let through.
bool secretMatches(QByteArrayView given, QByteArrayView secret) {
    unsigned difference = given.size() != secret.size() || secret.isEmpty() ? 1U : 0U;
    for (qsizetype i = 0; i < secret.size(); ++i) {
        const auto theirs = i < given.size() ? static_cast<unsigned char>(given[i]) : 0U;
        difference |= theirs ^ static_cast<unsigned char>(secret[i]);
    }
    return difference == 0;
}

namespace {

constexpr QByteArrayView SmallestSignal = R"({"signal":"long","secret":""})";

// Its length written as a JSON string's content.
qsizetype escapedLength(QByteArrayView text) {
    qsizetype length = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t')
            length += 2;
        else if (byte < 0x20)
            length += 6; // \u00XX
        else
            length += 1;
    }
    return length;
}

} // namespace

bool secretFitsInSignal(QByteArrayView secret) {
    // The fixed part is 29 bytes, so 65507 plain bytes still fit, but only 32753 quotes, which
    // take two bytes each.
    return SmallestSignal.size() + escapedLength(secret) <= MaxBodyBytes;
}

qsizetype longestSecretBytes() {
    return MaxBodyBytes - SmallestSignal.size();
}

} // namespace tw::listener
