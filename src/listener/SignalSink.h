// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace tw {

// Where the listener hands the signals it accepts. The layer above (the main
// window) implements it; the listener knows nothing of widgets.
class SignalSink {
public:
    virtual ~SignalSink() = default;

    // A new event row at the top of the list, stamped with the current time.
    virtual void AddEventRowNow(const QStringList& subItems) = 0;
    // The user's choice, read at each signal: should a long (short) signal sound?
    virtual bool signalAlertWanted(bool Long) const = 0;
    // Plays the signal's sound and raises its alert.
    virtual void playTradingViewAlert(const QString& AudioFilename, bool alert,
                                      QString notifstring) = 0;
    // False while the user's snooze or quiet hours hold notifications back.
    virtual bool deskAllowsNotifications() const = 0;

protected:
    SignalSink() = default;
    SignalSink(const SignalSink&) = default;
    SignalSink& operator=(const SignalSink&) = default;
};

} // namespace tw
