// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

namespace tw::listener {

// Whether a signal's "secret" equals the configured one. The time taken
// depends on the configured secret's length only, so a sender cannot find
// the secret a byte at a time. An empty `secret` matches nothing.
bool secretMatches(QByteArrayView given, QByteArrayView secret);

// Whether a signal can carry `secret` at all: the smallest body holding it,
// {"signal":"long","secret":"..."} with the secret written as a JSON string,
// fits in the body limit. A longer secret would be kept only to match nothing.
bool secretFitsInSignal(QByteArrayView secret);
// The longest secret that fits, in bytes, when it needs no escapes.
qsizetype longestSecretBytes();

} // namespace tw::listener
