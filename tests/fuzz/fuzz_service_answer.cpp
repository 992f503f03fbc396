// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a service's answer (status from the first two bytes, then a
// Retry-After header and a body): a verdict always comes, a hint is never
// negative nor above the longest wait, and only a 2xx is delivered; a
// refusal's reason is one printable line.

#include "ServiceAnswer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const int status = (data[0] << 8 | data[1]) % 700;
    const QByteArray rest(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    const qsizetype cut = rest.indexOf('\n');
    tw::forwarding::ServiceAnswer answer;
    answer.status = status;
    answer.retryAfterHeader = cut < 0 ? QByteArray() : rest.left(cut);
    answer.body = cut < 0 ? rest : rest.mid(cut + 1);
    answer.reason = answer.retryAfterHeader;

    const auto verdict = tw::forwarding::judgeAnswer(answer);
    if ((verdict.verdict == tw::forwarding::Verdict::Delivered) != (status >= 200 && status < 300))
        std::abort();
    if (verdict.retryAfterMs &&
        (*verdict.retryAfterMs < 0 || *verdict.retryAfterMs > tw::forwarding::MaxRetryHintMs))
        std::abort();
    if (verdict.verdict == tw::forwarding::Verdict::Stop &&
        (verdict.stopReason.isEmpty() || verdict.stopReason.size() > 84))
        std::abort();
    // A refusal's reason is one printable line of bounded length.
    const QString reason = tw::forwarding::serviceReason(answer.body);
    if (reason.size() > 160 || reason.contains(u'\n') ||
        std::any_of(reason.begin(), reason.end(), [](QChar c) { return !c.isPrint(); }))
        std::abort();
    return 0;
}
