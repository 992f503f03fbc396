// SPDX-License-Identifier: GPL-3.0-or-later
#include "DateTime.h"
#include "NumberFormat.h"
#include "SentimentWords.h"
#include "SideTotals.h"
#include "TColor.h"
#include "WhaleAnalytics.h"

namespace tw {

namespace {

// The tick that closes a window with no whale order since.
constexpr std::int32_t ClosingTick = 9;

} // namespace

void WhaleAnalytics::PurchaseCounterTimer(QObject* Sender) {
    state_.TotalPurchaseCounterReset = addWrapped32(state_.TotalPurchaseCounterReset, 1);
    output_.setCountdownCaption(
        QString::number(10 - std::int64_t{state_.TotalPurchaseCounterReset}));
    if (state_.TotalPurchaseCounterReset != ClosingTick)
        return;

    // Summary row.
    const TDateTime now = Now();
    state_.PurchaseElapsed = state_.PurchaseStart - now;
    QStringList subItems{TimeToStr(state_.PurchaseElapsed),
                         formatN(static_cast<double>(state_.TotalPurchaseBuys)),
                         formatN(static_cast<double>(state_.TotalPurchaseSells))};
    // A row without a word has three sub-items, not an empty fourth.
    const std::string_view word =
        sentimentWord(state_.TotalPurchaseBuys, state_.TotalPurchaseSells);
    if (!word.empty())
        subItems << QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
    const QString markets = windowMarkets_.join(u", ");
    // The markets go to the extra last column, after an empty word if need be.
    if (!windowMarkets_.isEmpty()) {
        if (subItems.size() < 4)
            subItems << QString();
        subItems << markets;
        windowMarkets_.clear();
    }
    output_.AddEventRow(DateTimeToStr(now), subItems);
    output_.whaleWindowClosed(word, state_.TotalPurchaseBuys, state_.TotalPurchaseSells);
    if (alerts_) {
        const double buys = double(state_.TotalPurchaseBuys);
        const double sells = double(state_.TotalPurchaseSells);
        alerts_->alertEvent({AlertKind::Summary, QDateTime::currentDateTimeUtc(), markets,
                             buys >= sells ? QStringLiteral("Buy") : QStringLiteral("Sell"),
                             buys + sells, 0,
                             QString::fromLatin1(word.data(), qsizetype(word.size())),
                             u"Bulls " % formatUsd(buys) % u" vs Bears " % formatUsd(sells)});
    }

    // Reset: the next whale order opens a fresh window.
    output_.setCountdownCaption(QString());
    state_.WhaleTrigger = false;
    state_.PurchaseTimerActive = false;
    state_.TotalPurchaseBuys = 0;
    state_.TotalPurchaseSells = 0;
    state_.TotalPurchaseCounterReset = 0;
    UpdatePurchasingPower();
    output_.setPowerColor(clBtnFace);
    if (auto* timer = qobject_cast<QTimer*>(Sender))
        timer->stop();
    state_.WhaleActivity = false;
    state_.WhaleIntensityBuy = 0;
    state_.WhaleIntensitySale = 0;
    output_.setWhaleCountCaption(QString());
}

} // namespace tw
