// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the trade pipeline and the listener hand to outputs beyond the window
// (forwarding): one finding with its fields, already decided and timed.

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace tw {

enum class AlertKind : std::uint8_t { WhaleOrder, Summary, Signal, Liquidation, Test };

struct AlertEvent {
    AlertKind kind = AlertKind::Test;
    QDateTime time; // UTC
    QString market; // empty when the stream has one market only
    QString side;   // "Buy" or "Sell"; a signal: "Long" or "Short"
    double usd = 0;
    int level = 0; // a whale order's alert level, 1 to 5; 0: none
    QString word;  // a summary's sentiment word
    QString text;  // a summary's totals, a signal's message
    // A liquidation cascade that has ended: its orders (0 or 1: a single
    // liquidation, as it came) and its span from the first to the last.
    std::uint32_t orders = 0;
    std::int64_t spanMs = 0;
};

// An output of the pipeline. Implementations return at once: the trade path
// calls them for every finding.
class AlertEventSink {
public:
    virtual ~AlertEventSink() = default;
    virtual void alertEvent(const AlertEvent& event) = 0;

protected:
    AlertEventSink() = default;
    AlertEventSink(const AlertEventSink&) = default;
    AlertEventSink& operator=(const AlertEventSink&) = default;
};

} // namespace tw
