#include "AlertLevels.h"
#include "ImpactWords.h"
#include "SideTotals.h"
#include "SoundLookup.h"
#include "unit1.h"

#include <array>

namespace {

constexpr int NotificationSecs = 10;

// The working directory first, then the user's and the installed sounds; a
// file found nowhere stays silent.
void playSoundFile(tw::Platform& platform, const QString& name) {
    if (const auto file = tw::findSound(name.toStdString()))
        platform.playSound(QString::fromStdString(*file));
}

} // namespace

void TfrmMain::playLevelAlert(const QString& AudioFilename, std::int32_t level, bool alert,
                              QString notifstring, bool buyside) {
    // A failing sound or notification must never reach the trade reader.
    try {
        WhaleTrigger = true;
        // The weight counts even when the level is muted.
        std::uint64_t& sideTotal = buyside ? TotalPurchaseBuys : TotalPurchaseSells;
        sideTotal = tw::addSigned(sideTotal, tw::levelWeight(level));

        const std::array<tw::TCheckBox*, 5> levelBoxes{ChkLevel1, ChkLevel2, ChkLevel3, ChkLevel4,
                                                       ChkLevel5};
        const bool soundAllowed = !chkNoAudioAlert->isChecked() && level >= 1 && level <= 5 &&
                                  levelBoxes[static_cast<std::size_t>(level - 1)]->isChecked();
        if (soundAllowed)
            playSoundFile(platform(), AudioFilename);

        if (alert && !chkOnlyPumpDump->isChecked() && chkNotifications->isChecked())
            platform().showNotification(QStringLiteral("TIDEWATCH !"), notifstring,
                                        NotificationSecs);
    } catch (...) {
    }
}

void TfrmMain::playTradingViewAlert(const QString& AudioFilename, bool alert, QString notifstring) {
    try {
        // The caller decides whether a signal sounds; no option is read here.
        playSoundFile(platform(), AudioFilename);
        if (alert && !chkOnlyPumpDump->isChecked() && chkNotifications->isChecked())
            platform().showNotification(QStringLiteral("TIDEWATCH !"), notifstring,
                                        NotificationSecs);
    } catch (...) {
    }
}

QString TfrmMain::GetImpactLevel() {
    const std::string_view word = tw::impactWord(TotalPurchaseBuys, TotalPurchaseSells);
    return QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
}

void TfrmMain::ShowImpactNotification(bool bigmove) {
    if (!chkNotifications->isChecked())
        return;
    const QString word = GetImpactLevel();
    const QString text = bigmove ? QString(u"Possible big move incoming\r\nImpact: " % word)
                                 : QString(u"Current impact: " % word);
    const QString title = TotalPurchaseBuys < TotalPurchaseSells
                              ? QStringLiteral("!! Bearish Warning !!")
                              : QStringLiteral("!! Bullish Signal !!");
    platform().showNotification(title, text, NotificationSecs);
}
