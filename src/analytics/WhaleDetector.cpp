#include "AlertLevels.h"
#include "DateTime.h"
#include "NumberFormat.h"
#include "SideTotals.h"
#include "TColor.h"
#include "unit1.h"

#include <QTimer>

namespace {

QString latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

void TfrmMain::WhaleStep(std::int32_t Total, const QString& Side) {
    const bool buySide = Side == u"Buy";
    std::uint64_t& sideTotal = buySide ? TotalPurchaseBuys : TotalPurchaseSells;

    if (Total < tw::WhaleThreshold) {
        // Small orders count only once a window has raised its first level alert.
        if (WhaleTrigger) {
            sideTotal = tw::addSigned(sideTotal, Total);
            UpdatePurchasingPower();
        }
        return;
    }

    // The caption still shows the count before this order.
    const QString countBefore = txtWhaleActivity->caption();
    const QStringView count(countBefore);
    switch (tw::milestoneFor({count.utf16(), static_cast<std::size_t>(count.size())})) {
    case tw::Milestone::BigMove:
        ShowImpactNotification(true);
        break;
    case tw::Milestone::Plain:
        ShowImpactNotification(false);
        break;
    case tw::Milestone::None:
        break;
    }

    WhaleActivity = true;
    if (!PurchaseTimerActive) {
        PurchaseTimerActive = true;
        PurchaseStart = tw::Now();
    }
    const QString notification =
        tw::TimeToStr(QTime::currentTime()) % u" - " % Side % u' ' % QString::number(Total) % u' ';

    // A running timer keeps its rhythm; the countdown restarts at its next tick.
    TotalPurchaseCounterReset = 0;
    if (!PurchaseCounter->isActive())
        PurchaseCounter->start();

    if (buySide)
        WhaleIntensityBuy = tw::addWrapped32(WhaleIntensityBuy, 1);
    else
        WhaleIntensitySale = tw::addWrapped32(WhaleIntensitySale, 1);
    sideTotal = tw::addSigned(sideTotal, Total);

    if (const auto level = tw::levelAlertFor(tw::lowSigned32(sideTotal)))
        playLevelAlert(latin1(tw::levelSoundFile(level->level, buySide)), level->level,
                       level->alert, level->alert ? notification : QString(), level->buySide);

    UpdatePurchasingPower();
}

void TfrmMain::UpdatePurchasingPower() {
    txtPurchaisingPower->setCaption(
        u"Bulls $" % tw::formatN(static_cast<double>(TotalPurchaseBuys)) % u" vs Bears $" %
        tw::formatN(static_cast<double>(TotalPurchaseSells)));
    txtWhaleActivity->setCaption(
        QString::number(tw::addWrapped32(WhaleIntensityBuy, WhaleIntensitySale)));
    txtPurchaisingPower->setColor(TotalPurchaseBuys < TotalPurchaseSells ? tw::clSellers
                                                                         : tw::clBuyers);
}
