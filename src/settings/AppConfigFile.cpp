// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppConfigFile.h"

#include "BitmexAdapter.h"
#include "IniFile.h"
#include "LiquidationParser.h"
#include "ListenerSecret.h"
#include "RegularFile.h"
#include "SignalSecret.h"
#include "VenueList.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>

namespace tw {

namespace {

// Turns the settings file into an AppConfig, writes market thresholds back and finds the file's
// path. Reading starts from the defaults and replaces what the file sets; an empty text or port
// counts as not set. A port, CA file or market line that fails its check does not stop the
// reading: it falls back or is skipped, and a sentence goes into the notes. Markets are read
// before liquidations, which are kept only for markets already accepted. Writing switches a market
// off with a threshold of 0, which reading takes as no market.
QString readText(const IniFile& ini, const char* section, const char* key,
                 const QString& fallback) {
    const auto raw = ini.value(section, key);
    return raw && !raw->empty() ? QString::fromStdString(*raw) : fallback;
}

// A value quoted in a note, cut short when it is long.
QString quoted(const std::string& raw) {
    // A value of 45 characters shows its first 40 and three dots, so one long line cannot fill the
    // note.
    constexpr qsizetype Shown = 40;
    const QString text = QString::fromStdString(raw);
    return text.size() <= Shown ? text : text.first(Shown) + QStringLiteral("...");
}

// A missing or empty port gives the fallback silently; only a value that is there but unusable
// adds a note. 1 to 65535 pass, so 0 and 65536 are both refused, and the range check comes before
// the cast, which would turn 65537 into 1.
quint16 readPort(const IniFile& ini, const char* section, const QString& name, quint16 fallback,
                 QStringList& notes) {
    const auto raw = ini.value(section, "port");
    if (!raw || raw->empty())
        return fallback;
    const auto port = parseIniInteger(*raw);
    if (port && *port > 0 && *port <= 65535)
        return static_cast<quint16>(*port);
    notes << QStringLiteral("%1 port %2 is not a valid port; using %3")
                 .arg(name, quoted(*raw))
                 .arg(fallback);
    return fallback;
}

// Looks for the BEGIN marker and an END marker somewhere after it; what stands between them is not
// decoded. A file that cannot be read counts as holding none.
bool holdsPemCertificate(const QString& path) {
    const FileRead file = readRegularFile(path.toStdString());
    const std::string_view bytes = file.bytes;
    const auto begin = bytes.find("-----BEGIN CERTIFICATE-----");
    return file.status == FileRead::Status::Read && begin != std::string_view::npos &&
           bytes.find("-----END CERTIFICATE-----", begin) != std::string_view::npos;
}

// One "Settings error" row names the line and why it is skipped.
QString badMarketLine(std::string_view section, const IniFile::Entry& entry, const QString& why) {
    return QStringLiteral("[%1] %2=%3 is skipped: %4")
        .arg(QString::fromLatin1(section.data(), static_cast<qsizetype>(section.size())),
             quoted(entry.key), quoted(entry.value), why);
}

// "venue:symbol=threshold" lines of [markets] or [liquidations]; `knownVenue`
// says which venue ids the section takes, `unknownWhy` ("... %1") why not.
std::vector<MarketConfig> readThresholds(const IniFile& ini, std::string_view section,
                                         bool (*knownVenue)(const std::string&),
                                         const QString& unknownWhy, QStringList& notes) {
    std::vector<MarketConfig> markets;
    for (const IniFile::Entry& entry : ini.entries(section)) {
        // The key is split at its first colon, so a symbol may hold further colons. Without a
        // colon the whole key becomes the venue and the symbol stays empty, which the first check
        // below turns down.
        const auto colon = entry.key.find(':');
        const std::string venue = entry.key.substr(0, colon);
        const std::string symbol =
            colon == std::string::npos ? std::string() : entry.key.substr(colon + 1);
        // "100000 ; a note" reads as 100000.
        const std::string value = entry.value.substr(0, entry.value.find(';'));
        const auto threshold = parseIniInteger(value);
        // The checks run from the key to the value and stop at the first that fails, so a line
        // gives at most one note even when several parts are wrong.
        if (symbol.empty() || venue.empty()) {
            notes << badMarketLine(section, entry, QStringLiteral("not venue:symbol"));
        } else if (!knownVenue(venue)) {
            notes << badMarketLine(section, entry, unknownWhy.arg(QString::fromStdString(venue)));
        } else if (!threshold || *threshold < 0) {
            notes << badMarketLine(section, entry,
                                   QStringLiteral("the threshold is not a whole number of USD"));
        } else if (*threshold > 0) {
            // Only thresholds above 0 get here. A 0 is valid and adds neither a market nor a note,
            // since that is how writeThresholds() marks a market as off.
            const MarketConfig market{QString::fromStdString(venue), QString::fromStdString(symbol),
                                      *threshold};
            const auto same = [&](const MarketConfig& m) {
                return m.venue == market.venue && m.symbol == market.symbol;
            };
            // A market named twice keeps its last threshold.
            if (auto it = std::find_if(markets.begin(), markets.end(), same); it != markets.end())
                it->thresholdUsd = market.thresholdUsd;
            else
                markets.push_back(market);
        }
    }
    return markets;
}

bool hasAdapter(const std::string& venue) {
    // An adapter is made just to see whether the venue has one, so this check follows
    // makeAdapter() without a second list of ids.
    return venues::makeAdapter(venue) != nullptr;
}

bool hasLiquidations(const std::string& venue) {
    return venues::makeLiquidationParser(venue, {}) != nullptr;
}

std::vector<VenueStreamConfig> readVenueStreams(const IniFile& ini, QStringList& notes) {
    std::vector<VenueStreamConfig> streams;
    // The loop goes over the known venues, not the file's sections: a [stream.x] section whose id
    // is not in the list is passed over without a note, and the result follows the list's order.
    for (const venues::VenueEntry& venue : venues::venueList()) {
        if (venue.id == venues::BitmexAdapter::Id)
            continue; // [stream] is BitMEX's
        const std::string section = "stream." + std::string(venue.id);
        if (!ini.hasSection(section))
            continue;
        VenueStreamConfig stream;
        stream.venue =
            QString::fromLatin1(venue.id.data(), static_cast<qsizetype>(venue.id.size()));
        stream.host = readText(ini, section.c_str(), "host", {});
        // The port falls back to the default of the venue's own adapter, while host, path and CA
        // file stay empty when the section leaves them out.
        stream.port = readPort(ini, section.c_str(),
                               QStringLiteral("[%1]").arg(QString::fromStdString(section)),
                               venue.make()->defaultEndpoint().port, notes);
        stream.path = readText(ini, section.c_str(), "path", {});
        stream.caFile = readText(ini, section.c_str(), "cafile", {});
        if (!stream.caFile.isEmpty() && !holdsPemCertificate(stream.caFile)) {
            notes << QStringLiteral("CA file %1 cannot be read; using the system's trusted roots")
                         .arg(stream.caFile);
            stream.caFile.clear();
        }
        streams.push_back(stream);
    }
    return streams;
}

} // namespace

AppConfig readAppConfig(const IniFile& ini) {
    AppConfig config;
    config.stream.host = readText(ini, "stream", "host", config.stream.host);
    config.stream.port =
        readPort(ini, "stream", QStringLiteral("Stream"), config.stream.port, config.notes);
    config.stream.caFile = readText(ini, "stream", "cafile", config.stream.caFile);
    if (!config.stream.caFile.isEmpty() && !holdsPemCertificate(config.stream.caFile)) {
        // Trusting nothing would fail every attempt; the system's roots still serve.
        config.notes << QStringLiteral(
                            "CA file %1 cannot be read; using the system's trusted roots")
                            .arg(config.stream.caFile);
        config.stream.caFile.clear();
    }
    config.listener.address = readText(ini, "listener", "address", config.listener.address);
    config.listener.port =
        readPort(ini, "listener", QStringLiteral("Listener"), config.listener.port, config.notes);
    config.listener.allow = readText(ini, "listener", "allow", config.listener.allow);
    // The order matters: readLiquidations() checks its lines against the markets read here.
    config.markets = readMarkets(ini, config.notes);
    config.liquidations = readLiquidations(ini, config.markets, config.notes);
    config.venueStreams = readVenueStreams(ini, config.notes);
    // A secret in the file has three outcomes: the marker sets only secretKept, one that does not
    // fit in a signal sets secretKept and secretTooLong, and any other is copied into the config.
    // In the first two cases config.listener.secret is left as it was, so code that uses it must
    // look at the flags as well.
    if (const auto secret = ini.value("listener", "secret")) {
        if (*secret == ListenerSecretMarker) {
            config.listener.secretKept = true;
        } else if (!listener::secretFitsInSignal(QByteArrayView(*secret))) {
            // Kept, it would match nothing; dropped, signals would go unguarded.
            config.listener.secretKept = true;
            config.listener.secretTooLong = true;
            config.notes << listenerSecretTooLong(QStringLiteral("in the settings file")) +
                                QStringLiteral(": signals are refused until a shorter one is set");
        } else {
            config.listener.secret = QByteArray::fromStdString(*secret);
        }
    }
    return config;
}

std::vector<MarketConfig> readMarkets(const IniFile& ini, QStringList& notes) {
    // Only a missing section gives the default markets. A section whose lines are all 0 or skipped
    // gives an empty list, so switching every market off does not bring the defaults back.
    if (!ini.hasSection("markets"))
        return AppConfig{}.markets;
    return readThresholds(ini, "markets", &hasAdapter, QStringLiteral("unknown venue %1"), notes);
}

// Liquidations come with a followed market's feed; others are named once.
std::vector<MarketConfig>
readLiquidations(const IniFile& ini, const std::vector<MarketConfig>& markets, QStringList& notes) {
    std::vector<MarketConfig> kept;
    // Lines with a threshold of 0 are already gone here, so a liquidation line that is switched
    // off causes no note even when its market is not followed.
    for (const MarketConfig& line :
         readThresholds(ini, "liquidations", &hasLiquidations,
                        QStringLiteral("%1 has no liquidation channel here"), notes)) {
        const bool followed = std::any_of(markets.begin(), markets.end(), [&](const auto& m) {
            return m.venue == line.venue && m.symbol == line.symbol;
        });
        if (followed)
            kept.push_back(line);
        else
            notes << QStringLiteral("[liquidations] %1:%2 is skipped: not a market of [markets]")
                         .arg(line.venue, line.symbol);
    }
    return kept;
}

namespace {

// Brings one section in line with the lists. Say before holds A and B, on holds A at 500000 and
// off holds C: B becomes 0, C becomes 0 only if the file has a line for it, and A is written as
// 500000. The on list goes last, so a market in both lists ends up on.
void writeThresholds(IniFile& ini, const char* section, const std::vector<MarketConfig>& on,
                     const std::vector<MarketConfig>& off,
                     const std::vector<MarketConfig>& before) {
    const auto key = [](const MarketConfig& m) {
        return QString(m.venue + u':' + m.symbol).toStdString();
    };
    const auto named = [&](const MarketConfig& m) {
        const auto same = [&](const MarketConfig& o) { return key(o) == key(m); };
        return std::any_of(on.begin(), on.end(), same) || std::any_of(off.begin(), off.end(), same);
    };
    // A market that was followed before but is in neither list now would otherwise keep its old
    // line and return at the next read.
    for (const MarketConfig& m : before)
        if (!named(m))
            ini.setValue(section, key(m), "0");
    // Markets that are off and have no line yet get none, so the file does not fill up with zeros
    // for markets nobody chose.
    for (const MarketConfig& m : off)
        if (ini.value(section, key(m)))
            ini.setValue(section, key(m), "0");
    for (const MarketConfig& m : on)
        ini.setValue(section, key(m), std::to_string(m.thresholdUsd));
}

} // namespace

void writeMarkets(IniFile& ini, const std::vector<MarketConfig>& on,
                  const std::vector<MarketConfig>& off, const std::vector<MarketConfig>& before) {
    writeThresholds(ini, "markets", on, off, before);
}

void writeLiquidations(IniFile& ini, const std::vector<MarketConfig>& on,
                       const std::vector<MarketConfig>& off,
                       const std::vector<MarketConfig>& before) {
    writeThresholds(ini, "liquidations", on, off, before);
}

// A whales.ini beside the executable wins over the one in the configuration directory, but only if
// it is a regular file. With the error code passed in, a failed check counts as no such file
// instead of throwing. The second path is returned whether or not it exists.
std::filesystem::path settingsFilePath(const std::filesystem::path& executableDir,
                                       const std::filesystem::path& configHome) {
    const auto portable = executableDir / "whales.ini";
    std::error_code ec;
    if (std::filesystem::is_regular_file(portable, ec))
        return portable;
    return configHome / "tidewatch" / "whales.ini";
}

std::filesystem::path settingsFilePath() {
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is treated like an unset one, so the path never depends on the
    // working directory: "/data/cfg" is used as it is, while "cfg" leads to .config in the home
    // directory.
    const std::filesystem::path configHome =
        !xdg.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(xdg))
            ? std::filesystem::path(xdg.toStdString())
            : std::filesystem::path(QDir::homePath().toStdString()) / ".config";
    return settingsFilePath(QCoreApplication::applicationDirPath().toStdString(), configHome);
}

} // namespace tw
