#include "DateTime.h"
#include "NumberFormat.h"
#include "SentimentWords.h"
#include "SideTotals.h"
#include "TColor.h"
#include "unit1.h"

#include <QTimer>

namespace {

// The tick that closes a window with no whale order since.
constexpr std::int32_t ClosingTick = 9;

} // namespace

void TfrmMain::PurchaseCounterTimer(QObject* Sender) {
    TotalPurchaseCounterReset = tw::addWrapped32(TotalPurchaseCounterReset, 1);
    txtcountdown->setCaption(QString::number(10 - std::int64_t{TotalPurchaseCounterReset}));
    if (TotalPurchaseCounterReset != ClosingTick)
        return;

    // Summary row.
    const tw::TDateTime now = tw::Now();
    PurchaseElapsed = PurchaseStart - now;
    QStringList subItems{tw::TimeToStr(PurchaseElapsed),
                         tw::formatN(static_cast<double>(TotalPurchaseBuys)),
                         tw::formatN(static_cast<double>(TotalPurchaseSells))};
    // A row without a word has three sub-items, not an empty fourth.
    const std::string_view word = tw::sentimentWord(TotalPurchaseBuys, TotalPurchaseSells);
    if (!word.empty())
        subItems << QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
    AddEventRow(tw::DateTimeToStr(now), subItems);

    // Reset: the next whale order opens a fresh window.
    txtcountdown->setCaption(QString());
    WhaleTrigger = false;
    PurchaseTimerActive = false;
    TotalPurchaseBuys = 0;
    TotalPurchaseSells = 0;
    TotalPurchaseCounterReset = 0;
    UpdatePurchasingPower();
    txtPurchaisingPower->setColor(tw::clBtnFace);
    if (auto* timer = qobject_cast<QTimer*>(Sender))
        timer->stop();
    WhaleActivity = false;
    WhaleIntensityBuy = 0;
    WhaleIntensitySale = 0;
    txtWhaleActivity->setCaption(QString());
}
