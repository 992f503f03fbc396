// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a service's answer means for the message: delivered, try again
// (after the time the service names, if it names one), or stop sending to
// that destination. Pure: the bytes come from the reply.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace tw::forwarding {

struct ServiceAnswer {
    int status = 0; // 0: no HTTP answer (network error, timeout, dropped connection)
    QByteArray reason;
    QByteArray retryAfterHeader;
    QByteArray body;
    QByteArray dateHeader{}; // what a Retry-After date is counted from
};

enum class Verdict : std::uint8_t { Delivered, Retry, Stop };

struct AnswerVerdict {
    Verdict verdict = Verdict::Retry;
    std::optional<int> retryAfterMs; // the service's own hint
    QString stopReason;              // "401 Unauthorized"
};

// Longest wait a hint may ask for; a larger one is taken as this.
constexpr int MaxRetryHintMs = 3600 * 1000;

AnswerVerdict judgeAnswer(const ServiceAnswer& answer);

// A 429's hint: Telegram's "parameters.retry_after", Discord's "retry_after"
// (seconds, with fractions) or a Retry-After header in seconds or as an
// HTTP date, counted from the answer's Date (else from now). Rounded up.
std::optional<int> retryHintMs(const QByteArray& body, const QByteArray& retryAfterHeader,
                               const QByteArray& dateHeader = {});

// A refusal's reason as the service words it in its JSON body: Telegram's
// "description" without its "Bad Request: " lead ("chat not found"),
// Discord's "message", ntfy's "error"; empty when the body names none. One
// line, printable, at most 160 characters.
QString serviceReason(const QByteArray& body);

// The wait before attempt n (1, 2, ...) after failures without a hint:
// one second, doubling, at most five minutes.
int backoffMs(int failures);

} // namespace tw::forwarding
