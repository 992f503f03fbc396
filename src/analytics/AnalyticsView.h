// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The two small interfaces through which the whale and gauge logic reach
// the layer above (the main window): the user's options, read at the moment
// each step needs them, and the places where the findings show.

#include "GaugeOrientation.h"
#include "PowerCaption.h"
#include "TColor.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string_view>

namespace tw {

class AnalyticsOptions {
public:
    virtual ~AnalyticsOptions() = default;

    virtual bool audioMuted() const = 0;            // "Mute alerts"
    virtual bool levelSoundOn(int level) const = 0; // "Alert level <n> ...", 1 to 5
    virtual bool onlyPumpDump() const = 0;          // "Only WHALE pump/dump notifications"
    virtual bool notificationsOn() const = 0;       // "windows notification alert"
    virtual bool buyingPressure() const = 0;        // "Toggle Sentiment indicator"
    virtual bool resetSentimentOnToggle() const = 0;
    virtual bool taskbarSentiment() const = 0; // "Taskbar sentiment indicator"

protected:
    AnalyticsOptions() = default;
    AnalyticsOptions(const AnalyticsOptions&) = default;
    AnalyticsOptions& operator=(const AnalyticsOptions&) = default;
};

class AnalyticsOutput {
public:
    virtual ~AnalyticsOutput() = default;

    // The whale count (txtWhaleActivity); read back before each whale order.
    virtual QString whaleCountCaption() const = 0;
    virtual void setWhaleCountCaption(const QString& caption) = 0;
    // The count as a number, on every order of a window: an output that
    // paints on a tick formats it then, this one at once.
    virtual void setWhaleCount(std::int32_t count) { setWhaleCountCaption(QString::number(count)); }
    // The buying/selling power panel (txtPurchaisingPower).
    virtual void setPowerCaption(const QString& caption) = 0;
    // The window's side totals the panel shows (PowerCaption), on every
    // order of a window: formatted when painted, here at once.
    virtual void setPowerTotals(std::uint64_t buys, std::uint64_t sells) {
        setPowerCaption(PowerCaption().of(buys, sells));
    }
    virtual void setPowerColor(TColor color) = 0;
    virtual void setCountdownCaption(const QString& caption) = 0;
    virtual void AddEventRow(const QString& caption, const QStringList& subItems) = 0;
    // The sentiment gauge (BullGauge).
    virtual std::int64_t gaugeMax() const = 0;
    virtual std::int64_t gaugePosition() const = 0;
    virtual void setGaugePosition(std::int64_t position) = 0;
    virtual void setGaugeOrientation(const GaugeOrientation& orientation) = 0;
    // Sets the "Toggle Sentiment indicator" box, which runs its click action on a change.
    virtual void setBuyingPressure(bool on) = 0;
    // A whale order opened a window; the window's summary row has just been
    // added (word empty when the row has none). For the chart and the price
    // context; nothing else depends on them.
    virtual void whaleWindowOpened() {}
    virtual void whaleWindowClosed(std::string_view word, std::uint64_t bought,
                                   std::uint64_t sold) {
        (void)word, (void)bought, (void)sold;
    }

protected:
    AnalyticsOutput() = default;
    AnalyticsOutput(const AnalyticsOutput&) = default;
    AnalyticsOutput& operator=(const AnalyticsOutput&) = default;
};

} // namespace tw
