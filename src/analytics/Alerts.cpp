// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlertLevels.h"
#include "ImpactWords.h"
#include "SideTotals.h"
#include "SoundLookup.h"
#include "WhaleAnalytics.h"

namespace tw {

namespace {

constexpr int NotificationSecs = 10;

} // namespace

// The working directory first, then the user's and the installed sounds; a
// file found nowhere stays silent. The folders are this process's own and do
// not change while it runs: asking for them on every whale order of a
// cascade cost more than the rest of the alert.
void WhaleAnalytics::playSoundFile(const QString& name) {
    if (!soundFolders_)
        soundFolders_ = tw::soundFolders();
    if (const auto file = findSound(name.toStdString(), *soundFolders_))
        platform_.playSound(QString::fromStdString(*file));
}

void WhaleAnalytics::playLevelAlert(const QString& AudioFilename, std::int32_t level, bool alert,
                                    QString notifstring, bool buyside) {
    // A failing sound or notification must never reach the trade reader.
    try {
        state_.WhaleTrigger = true;
        // The weight counts even when the level is muted.
        std::uint64_t& sideTotal = buyside ? state_.TotalPurchaseBuys : state_.TotalPurchaseSells;
        sideTotal = addSigned(sideTotal, levelWeight(level));

        const bool soundAllowed =
            !options_.audioMuted() && level >= 1 && level <= 5 && options_.levelSoundOn(level);
        if (soundAllowed && gate_.soundsAllowed())
            playSoundFile(AudioFilename);

        if (alert && !options_.onlyPumpDump() && options_.notificationsOn() &&
            gate_.notificationsAllowed())
            platform_.showNotification(QStringLiteral("TIDEWATCH !"), notifstring,
                                       NotificationSecs);
    } catch (...) {
    }
}

void WhaleAnalytics::playTradingViewAlert(const QString& AudioFilename, bool alert,
                                          QString notifstring) {
    try {
        // The caller decides whether a signal sounds; no option box is read here.
        if (gate_.soundsAllowed())
            playSoundFile(AudioFilename);
        if (alert && !options_.onlyPumpDump() && options_.notificationsOn() &&
            gate_.notificationsAllowed())
            platform_.showNotification(QStringLiteral("TIDEWATCH !"), notifstring,
                                       NotificationSecs);
    } catch (...) {
    }
}

void WhaleAnalytics::playLiquidationAlert(const QString& text) {
    try {
        if (!options_.audioMuted() && gate_.soundsAllowed())
            playSoundFile(QStringLiteral("liquidation.wav"));
        if (!options_.onlyPumpDump() && options_.notificationsOn() && gate_.notificationsAllowed())
            platform_.showNotification(QStringLiteral("TIDEWATCH !"), text, NotificationSecs);
    } catch (...) {
    }
}

void WhaleAnalytics::forwardLiquidation(const QString& market, const QString& side, double usd,
                                        std::uint32_t orders, std::int64_t spanMs) {
    if (!alerts_)
        return;
    AlertEvent event;
    event.kind = AlertKind::Liquidation;
    event.time = QDateTime::currentDateTimeUtc();
    event.market = market;
    event.side = side;
    event.usd = usd;
    event.orders = orders;
    event.spanMs = spanMs;
    alerts_->alertEvent(event);
}

QString WhaleAnalytics::GetImpactLevel() {
    const std::string_view word = impactWord(state_.TotalPurchaseBuys, state_.TotalPurchaseSells);
    return QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
}

void WhaleAnalytics::ShowImpactNotification(bool bigmove) {
    if (!options_.notificationsOn() || !gate_.notificationsAllowed())
        return;
    const QString word = GetImpactLevel();
    const QString text = bigmove ? QString(u"Possible big move incoming\r\nImpact: " % word)
                                 : QString(u"Current impact: " % word);
    const QString title = state_.TotalPurchaseBuys < state_.TotalPurchaseSells
                              ? QStringLiteral("!! Bearish Warning !!")
                              : QStringLiteral("!! Bullish Signal !!");
    platform_.showNotification(title, text, NotificationSecs);
}

} // namespace tw
