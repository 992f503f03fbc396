// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <vector>

namespace tw {

struct StreamConfig {
    QString host = QStringLiteral("ws.bitmex.com");
    quint16 port = 443;
    QString caFile; // extra CA bundle trusted besides the system's roots; empty when unusable
};

struct ListenerConfig {
    QString address = QStringLiteral("0.0.0.0");
    quint16 port = 80;
    // Comma-separated IPv4 addresses and CIDR ranges allowed to send signals:
    // loopback and the chart service's webhook senders; a private range only
    // when the user adds it.
    QString allow = QStringLiteral("127.0.0.0/8,"
                                   "52.89.214.238,34.212.75.30,54.218.53.128,52.32.178.7");
    // When set, a signal must carry it as "secret". Never shown, logged or stored.
    QByteArray secret;
    // The secret is kept in the secret store: until it is read from there,
    // and when it is not there, every signal is refused.
    bool secretKept = false;
    // The settings file's secret is longer than a signal can carry: it is not
    // used nor stored, and (with secretKept) every signal is refused.
    bool secretTooLong = false;
};

// One line of [markets] or [liquidations]: "venue:symbol=threshold", the
// whale (or liquidation) threshold in USD.
struct MarketConfig {
    QString venue;  // a venue id from the venue list
    QString symbol; // as the venue spells it
    qint64 thresholdUsd = 0;
    friend bool operator==(const MarketConfig&, const MarketConfig&) = default;
};

// The threshold the Markets page suggests when liquidations are turned on.
inline constexpr qint64 SuggestedLiquidationUsd = 100000;

// [stream.<venue>]: where a venue's feed connects; empty or 0 takes the
// venue's own default.
struct VenueStreamConfig {
    QString venue;
    QString host;
    quint16 port = 0;
    QString path;
    QString caFile;
};

// The settings beyond the option boxes: read at start-up; [markets] is also
// written by the Markets page.
struct AppConfig {
    std::filesystem::path settingsPath; // the "whales.ini" in use
    StreamConfig stream;
    ListenerConfig listener;
    // The followed markets in file order; without [markets], BitMEX XBTUSD alone.
    std::vector<MarketConfig> markets{{QStringLiteral("bitmex"), QStringLiteral("XBTUSD"), 100000}};
    // [liquidations]: the followed markets whose liquidations are shown from
    // their threshold up; empty (the default): none, nothing subscribed.
    std::vector<MarketConfig> liquidations;
    std::vector<VenueStreamConfig> venueStreams;
    // Values that could not be used, each stated once at start-up with what
    // is used instead.
    QStringList notes;

    // Whether the start names the sounds the enabled options need and no
    // folder has; the program sets it, tests that do not look leave it off.
    bool reportMissingSounds = false;
    // Whether the window shows the first-start notice until it is dismissed;
    // the program sets it, tests that do not look leave it off.
    bool firstStartNotice = false;
    // The desktop's autostart entry that "Start with the desktop" writes;
    // empty: the options are not offered (tests that do not look).
    std::filesystem::path autostartFile;
    // --tray: the window starts hidden in the tray.
    bool startInTray = false;

    // From the command line; empty: none. Tests leave the history off.
    QString historyPath;              // the event history store
    std::filesystem::path recordFile; // the bytes the shell gave
    std::filesystem::path replayFile;
    double replaySpeed = 1.0;
};

} // namespace tw
