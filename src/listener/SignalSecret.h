#pragma once

#include <QByteArrayView>

namespace tw::listener {

// Whether a signal's "secret" equals the configured one. The time taken
// depends on the configured secret's length only, so a sender cannot find
// the secret a byte at a time. An empty `secret` matches nothing.
bool secretMatches(QByteArrayView given, QByteArrayView secret);

} // namespace tw::listener
