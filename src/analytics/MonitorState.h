// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DateTime.h"

#include <QString>
#include <cstdint>

namespace tw {

// The running state the analysis shares, in declaration order. Every step
// reads and writes the fields directly, on the one user-interface thread.
struct MonitorState {
    bool RiskyFunctions = false;
    bool WhaleActivity = false;
    std::int32_t WhaleIntensityBuy = 0;
    std::int32_t WhaleIntensitySale = 0;
    std::int32_t BullBuy = 0;
    std::int32_t id1 = 0;
    std::int32_t id2 = 0;
    bool PurchaseTimerActive = false;
    TDateTime PurchaseStart = 0.0;
    TDateTime PurchaseElapsed = 0.0;
    QString TradeCouple;
    double LastTransaction = 0.0;
    std::int32_t TotalPurchaseCounterReset = 0;
    std::uint64_t TotalPurchaseCounter = 0;
    std::uint64_t TotalPurchaseBuys = 0;
    std::uint64_t TotalPurchaseSells = 0;
    std::int32_t LastMarketPrice = 0;
    bool CanReceiveJson = false;
    bool WhaleTrigger = false;
};

} // namespace tw
