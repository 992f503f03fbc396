#include "SignalSecret.h"

namespace tw::listener {

bool secretMatches(QByteArrayView given, QByteArrayView secret) {
    unsigned difference = given.size() != secret.size() || secret.isEmpty() ? 1U : 0U;
    for (qsizetype i = 0; i < secret.size(); ++i) {
        const auto theirs = i < given.size() ? static_cast<unsigned char>(given[i]) : 0U;
        difference |= theirs ^ static_cast<unsigned char>(secret[i]);
    }
    return difference == 0;
}

} // namespace tw::listener
