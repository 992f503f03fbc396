// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForwardingSettings.h"

#include "IniFile.h"
#include "ServiceTable.h"

#include <algorithm>
#include <string>

namespace tw {

namespace {

// A whales.ini that names thousands of sections is not read to the end.
constexpr int MaxDestinations = 64;

QString text(const IniFile& ini, const std::string& section, const char* key) {
    return QString::fromStdString(ini.readString(section, key, ""));
}

// "forward.1" ... "forward.9999": a destination's section and the key of its secret.
bool isDestinationName(std::string_view name) {
    constexpr std::string_view Prefix = "forward.";
    if (!name.starts_with(Prefix) || name.size() == Prefix.size() ||
        name.size() > Prefix.size() + 4)
        return false;
    return std::all_of(name.begin() + Prefix.size(), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

forwarding::ForwardingConfig readForwardingConfig(const IniFile& ini) {
    forwarding::ForwardingConfig config;
    config.caFile = text(ini, "forwarding", "cafile");
    config.queueLimit =
        int(std::clamp<std::int64_t>(ini.readInteger("forwarding", "queue", 500), 1, 100000));
    config.timeoutMs =
        int(std::clamp<std::int64_t>(ini.readInteger("forwarding", "timeout", 30000), 100, 600000));
    const QStringList names =
        text(ini, "forwarding", "destinations").split(u',', Qt::SkipEmptyParts);
    for (const QString& name : names) {
        const std::string section = name.trimmed().toStdString();
        if (!isDestinationName(section) || config.destinations.size() >= MaxDestinations)
            continue;
        const auto* traits = forwarding::traitsByKey(ini.readString(section, "service", ""));
        if (!traits)
            continue;
        forwarding::DestinationConfig d;
        d.id = QString::fromStdString(section);
        d.service = traits->service;
        d.baseUrl = text(ini, section, "url");
        d.chatId = text(ini, section, "chat");
        d.topic = text(ini, section, "topic");
        d.filter.minLevel =
            int(std::clamp<std::int64_t>(ini.readInteger(section, "level", 1), 0, 5));
        d.filter.summaries = ini.readBool(section, "summaries", true);
        d.filter.tradingSignals = ini.readBool(section, "signals", true);
        d.filter.liquidations = ini.readBool(section, "liquidations", false);
        d.filter.liquidationMinUsd = double(ini.readInteger(section, "liquidation_usd", 0));
        config.destinations << d;
    }
    return config;
}

void writeForwardingDestinations(IniFile& ini,
                                 const QList<forwarding::DestinationConfig>& destinations) {
    QStringList names;
    for (const forwarding::DestinationConfig& d : destinations)
        names << d.id;
    ini.setValue("forwarding", "destinations", names.join(u',').toStdString());
    for (const forwarding::DestinationConfig& d : destinations) {
        const std::string section = d.id.toStdString();
        const auto flag = [](bool on) { return on ? "1" : "0"; };
        ini.setValue(section, "service", forwarding::traitsOf(d.service).key);
        ini.setValue(section, "url", d.baseUrl.toStdString());
        ini.setValue(section, "chat", d.chatId.toStdString());
        ini.setValue(section, "topic", d.topic.toStdString());
        ini.setValue(section, "level", std::to_string(d.filter.minLevel));
        ini.setValue(section, "summaries", flag(d.filter.summaries));
        ini.setValue(section, "signals", flag(d.filter.tradingSignals));
        ini.setValue(section, "liquidations", flag(d.filter.liquidations));
        ini.setValue(section, "liquidation_usd",
                     std::to_string(std::llround(d.filter.liquidationMinUsd)));
    }
}

QString newDestinationId(const QStringList& usedIds) {
    int highest = 0;
    for (const QString& id : usedIds)
        highest = std::max(highest, id.mid(8).toInt());
    return QStringLiteral("forward.") + QString::number(highest + 1);
}

std::filesystem::path secretsFileFor(const std::filesystem::path& settingsPath) {
    return settingsPath.parent_path() / "forwarding-secrets.json";
}

} // namespace tw
