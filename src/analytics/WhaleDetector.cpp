// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlertLevels.h"
#include "DateTime.h"
#include "NumberFormat.h"
#include "SideTotals.h"
#include "TColor.h"
#include "WhaleAnalytics.h"

namespace {

QString latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

namespace tw {

// Runs WhaleOrder with the object's own WhaleThreshold and an empty market, so the notification
// names no market and windowMarkets_ is left alone.
void WhaleAnalytics::WhaleStep(std::int32_t Total, const QString& Side) {
    WhaleOrder(Total, Side, WhaleThreshold, {});
}

void WhaleAnalytics::WhaleOrder(std::int64_t Total, const QString& Side, std::int64_t threshold,
                                const QString& market, const QString& forwardedMarket) {
    // Anything other than exactly "Buy" is booked as a sale. The reference below lets both paths
    // add straight into the chosen total in state_.
    const bool buySide = Side == u"Buy";
    std::uint64_t& sideTotal = buySide ? state_.TotalPurchaseBuys : state_.TotalPurchaseSells;

    if (Total < threshold) {
        // Small orders count only once a window has raised its first level alert.
        if (state_.WhaleTrigger) {
            sideTotal = addSigned(sideTotal, Total);
            UpdatePurchasingPower();
        }
        return;
    }

    // The caption still shows the count before this order.
    const QString countBefore = output_.whaleCountCaption();
    const QStringView count(countBefore);
    // The view borrows the characters of countBefore, so that string has to stay in a named local
    // until milestoneFor has read it.
    switch (milestoneFor({count.utf16(), static_cast<std::size_t>(count.size())})) {
    case Milestone::BigMove:
        ShowImpactNotification(true);
        break;
    case Milestone::Plain:
        ShowImpactNotification(false);
        break;
    case Milestone::None:
        break;
    }

    state_.WhaleActivity = true;
    // Only the first order of a window sets the start time. Later ones leave it alone, so the
    // elapsed time in the summary runs from that first order; PurchaseCounterTimer clears the flag
    // when it closes the window.
    if (!state_.PurchaseTimerActive) {
        state_.PurchaseTimerActive = true;
        state_.PurchaseStart = Now();
        output_.whaleWindowOpened();
    }
    const QString notification = market.isEmpty()
                                     ? QString(TimeToStr(QTime::currentTime()) % u" - " % Side %
                                               u' ' % QString::number(Total) % u' ')
                                     : QString(TimeToStr(QTime::currentTime()) % u" - " % market %
                                               u' ' % Side % u' ' % QString::number(Total) % u' ');
    // Each market is kept once, in the order it first appeared, and the list is joined into the
    // summary row at closing time.
    if (!market.isEmpty() && !windowMarkets_.contains(market))
        windowMarkets_ << market;

    // A running timer keeps its rhythm; the countdown restarts at its next tick.
    state_.TotalPurchaseCounterReset = 0;
    // Calling start() on an active timer would begin its interval again, and a steady run of
    // orders could then hold off the tick for good.
    if (!PurchaseCounter->isActive())
        PurchaseCounter->start();

    if (buySide)
        state_.WhaleIntensityBuy = addWrapped32(state_.WhaleIntensityBuy, 1);
    else
        state_.WhaleIntensitySale = addWrapped32(state_.WhaleIntensitySale, 1);
    // The order has to be added before the level is looked up, so that the level reflects the new
    // total: 900 on the side plus an order of 200 is judged as 1100, not 900.
    sideTotal = addSigned(sideTotal, Total);

    const auto level = levelAlertFor(lowSigned32(sideTotal));
    if (level)
        playLevelAlert(latin1(levelSoundFile(level->level, buySide)), level->level, level->alert,
                       level->alert ? notification : QString(), level->buySide);
    // Every order that reaches the threshold is reported, with level 0 when no level was raised.
    // The forwarded market replaces the plain one only here, not in the notification or the
    // window's list.
    if (alerts_)
        alerts_->alertEvent({AlertKind::WhaleOrder, QDateTime::currentDateTimeUtc(),
                             forwardedMarket.isEmpty() ? market : forwardedMarket, Side,
                             double(Total), level ? level->level : 0, QString(), QString()});

    UpdatePurchasingPower();
}

// Equal totals, 0 against 0 included, give the buyers' colour. PurchaseCounterTimer therefore sets
// its neutral colour after this call, not before it.
void WhaleAnalytics::UpdatePurchasingPower() {
    // Numbers only: the texts are made when they are painted.
    output_.setPowerTotals(state_.TotalPurchaseBuys, state_.TotalPurchaseSells);
    output_.setWhaleCount(addWrapped32(state_.WhaleIntensityBuy, state_.WhaleIntensitySale));
    output_.setPowerColor(state_.TotalPurchaseBuys < state_.TotalPurchaseSells ? clSellers
                                                                               : clBuyers);
}

} // namespace tw
