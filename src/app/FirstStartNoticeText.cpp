// SPDX-License-Identifier: GPL-3.0-or-later
#include "FirstStartNoticeText.h"

#include "SoundSourceText.h"

namespace tw {

// Builds the lines in a fixed order. The markets, the hint on adding more and the notification
// state are always present, exactly one of three listener lines follows, and the sound and trading
// keys lines appear only when their facts are set.
QStringList firstStartNotice(const NoticeFacts& facts) {
    QStringList lines;
    lines << QStringLiteral("Tidewatch follows %1 and sounds on its whale orders; each whale "
                            "window ends in a summary row below.")
                 .arg(facts.markets.isEmpty() ? QStringLiteral("no market")
                                              : facts.markets.join(QStringLiteral(", ")));
    lines << QStringLiteral("To follow other markets and venues: Preferences, then \"Markets…\".");
    lines << (facts.notificationsOn
                  ? QStringLiteral("Desktop notifications are on (\"windows notification alert\" "
                                   "under Preferences).")
                  : QStringLiteral("Desktop notifications are off: tick \"windows notification "
                                   "alert\" under Preferences, then \"Save & Go Back\"."));
    if (!facts.soundProblem.isEmpty())
        lines << soundOutputText(facts.soundProblem);
    const QString port = QString::number(facts.listenerPort);
    // A working listener wins whatever its port. When it is down, the port picks the advice: 80 is
    // below 1024 and gets the privilege text, while 8080 gets the text about a port already taken.
    // The arg calls with several values fill all places in one pass, so a "%1" inside a path stays
    // as it is.
    if (facts.listenerUp)
        lines << QStringLiteral("TradingView signals reach Tidewatch on port %1.").arg(port);
    else if (facts.listenerPort < FirstUnprivilegedPort)
        lines << QStringLiteral("TradingView signals cannot arrive: port %1 needs a privilege a "
                                "normal user lacks. Either allow it once with\n"
                                "    sudo setcap cap_net_bind_service=+ep %2\n"
                                "or put port=8080 under [listener] in %3 and start Tidewatch "
                                "again.")
                     .arg(port, facts.program, facts.settingsFile);
    else
        lines << QStringLiteral("TradingView signals cannot arrive: port %1 is taken by another "
                                "program. Choose another port= under [listener] in %2 and start "
                                "Tidewatch again.")
                     .arg(port, facts.settingsFile);
    // This tests whether the optional holds a value, not whether its text is empty.
    if (facts.tradingKeys)
        lines << *facts.tradingKeys;
    return lines;
}

} // namespace tw
