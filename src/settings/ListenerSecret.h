// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppConfig.h"

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

namespace forwarding {
class SecretStore;
}

// `[listener] secret=` holds this once the secret lives in the secret store.
inline constexpr std::string_view ListenerSecretMarker = "(secret store)";
// The listener's entry in the secret store, beside the destinations' ones.
inline const QString ListenerSecretKey = QStringLiteral("listener.secret");

// "Listener secret <where> is longer than a signal can carry (at most N
// bytes)": why a secret is refused, never the secret itself.
QString listenerSecretTooLong(const QString& where);

// Keeps the listener's secret out of the settings file. A secret written
// there in the clear is used at once and moved to the secret store; once the
// store has it, the line holds the marker instead. With the marker the
// secret is read from the store; `use` hands each known secret to the
// listener (`kept` with an empty secret: refuse every signal).
class ListenerSecret : public QObject {
    Q_OBJECT
public:
    using Row = std::function<void(const QString& text)>;
    using Use = std::function<void(const QByteArray& secret, bool kept)>;

    ListenerSecret(forwarding::SecretStore& store, std::filesystem::path settingsPath, Row row,
                   Use use, QObject* parent = nullptr);

    // At start, with what the settings file said.
    void start(const ListenerConfig& config);
    // From the settings page: a new secret, or none when empty. A secret no
    // signal can carry is refused with a row; the one before stays.
    void set(const QString& secret);
    // Whether signals must carry a secret (the page shows only this).
    bool isSet() const { return set_; }

private:
    // The kept secret from the store; a locked store is read again once it unlocks.
    void readKept();
    void keep(const QByteArray& secret, std::function<void(bool stored)> done);
    // Replaces the line's value when it still reads `expected` (nullopt: any).
    QString writeLine(std::string_view value, const std::optional<std::string>& expected);
    QString where() const;

    forwarding::SecretStore& store_;
    std::filesystem::path settingsPath_;
    Row row_;
    Use use_;
    bool set_ = false;
};

} // namespace tw
