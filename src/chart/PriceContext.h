// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace tw::chart {

// Where the price stood around one whale window: when it opened, when its
// summary was written and one minute after that.
struct PriceContext {
    std::optional<double> atOpen;
    std::optional<double> atSummary;
    std::optional<double> minuteAfter;

    bool any() const { return atOpen || atSummary || minuteAfter; }
};

inline constexpr std::int64_t ContextAfterMs = 60 * 1000;

// The move from one price to another in percent; nothing without both.
std::optional<double> movePercent(std::optional<double> from, std::optional<double> to);
// "+0.25 %", "-1.03 %"
QString percentText(double percent);
// The summary row's tooltip; empty without any price.
QString contextText(const PriceContext& context);

} // namespace tw::chart
