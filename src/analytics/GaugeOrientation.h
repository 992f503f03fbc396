// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The two orientations of the sentiment gauge: which side the bar counts and
// how the gauge and the taskbar entry show it.

#include "Platform.h"
#include "TColor.h"

#include <QStringView>

namespace tw {

struct GaugeOrientation {
    TColor background;
    TColor progress;
    QStringView captionLeft;
    TaskbarProgressState taskbarState;
};

// clang-format off
inline constexpr GaugeOrientation BuyingPressure  {clSellers, clBuyers,  u" buying pressure",  TaskbarProgressState::Normal};
inline constexpr GaugeOrientation SellingPressure {clBuyers,  clSellers, u" selling pressure", TaskbarProgressState::Error};
// clang-format on

constexpr const GaugeOrientation& gaugeOrientation(bool buyingPressure) {
    return buyingPressure ? BuyingPressure : SellingPressure;
}

} // namespace tw
