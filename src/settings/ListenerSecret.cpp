// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListenerSecret.h"

#include "IniFile.h"
#include "SecretStore.h"
#include "SignalSecret.h"

#include <QPointer>

namespace tw {

namespace {

// Keeps the listener's secret in the secret store and the settings file's line in step with it,
// handing each known secret to the listener through use_ and each outcome worth telling to row_.
// At start a kept secret is read from the store, while one in the clear is moved there. Saving
// goes through keep(), and the file is touched only from its callback, once the store has the
// secret. Every callback given to the store holds a QPointer and checks it first, so an answer
// that comes after this object is destroyed does nothing.
QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

QString listenerSecretTooLong(const QString& where) {
    return QStringLiteral("Listener secret %1 is longer than a signal can carry (at most %2 bytes)")
        .arg(where)
        .arg(listener::longestSecretBytes());
}

ListenerSecret::ListenerSecret(forwarding::SecretStore& store, std::filesystem::path settingsPath,
                               Row row, Use use, QObject* parent)
    : QObject(parent), store_(store), settingsPath_(std::move(settingsPath)), row_(std::move(row)),
      use_(std::move(use)) {}

void ListenerSecret::start(const ListenerConfig& config) {
    // Decided before the store answers, so isSet() is already true while a kept secret is still
    // locked or unread.
    set_ = config.secretKept || !config.secret.isEmpty();
    // Already said at reading; nothing to read or move.
    if (config.secretTooLong)
        return;
    QPointer<ListenerSecret> self = this;
    if (config.secretKept) {
        readKept();
        return;
    }
    if (config.secret.isEmpty())
        return;
    // The listener already has it; only the file's copy goes.
    const QByteArray secret = config.secret;
    keep(secret, [self, secret](bool stored) {
        if (!self || !stored)
            return;
        // The moved secret is passed as the expected text: if the line was edited while the store
        // was working, writeLine() leaves it alone and the row says the copy stayed in the file.
        const QString error = self->writeLine(ListenerSecretMarker, secret.toStdString());
        const QString file = fromStd(self->settingsPath_.filename().string());
        self->row_(
            error.isEmpty()
                ? QStringLiteral("Listener secret moved from %1 to %2").arg(file, self->where())
                : QStringLiteral("Listener secret copied to %1 but left in %2: %3")
                      .arg(self->where(), file, error));
    });
}

// Ends in one of three ways: a failed read gives a row, a non-empty secret goes to use_, and an
// absent or empty one gives a row. Neither row path calls use_.
void ListenerSecret::readKept() {
    QPointer<ListenerSecret> self = this;
    store_.read(ListenerSecretKey, [self](const forwarding::SecretRead& read) {
        if (!self)
            return;
        if (!read.ok()) {
            // Until then signals are refused, as with no secret found.
            self->row_(QStringLiteral("Listener secret not read: %1; signals are refused until "
                                      "it can be read")
                           .arg(read.problem));
            // Only a locked store is worth waiting for; after any other failure no further read is
            // arranged here. The wait calls this method again, so a store locked once more simply
            // waits again.
            if (read.locked)
                self->store_.whenUnlocked(self, [self] {
                    if (self)
                        self->readKept();
                });
            return;
        }
        if (read.secret && !read.secret->isEmpty())
            self->use_(read.secret->toUtf8(), true);
        else
            self->row_(QStringLiteral("Listener secret not found in %1: signals are "
                                      "refused until a secret is set")
                           .arg(self->where()));
    });
}

// Clearing takes effect at once, even when the file cannot be written. A new secret takes effect
// only after the store has accepted it, so until then, or if storing fails, the earlier one stays
// in use.
void ListenerSecret::set(const QString& secret) {
    if (secret.isEmpty()) {
        store_.remove(ListenerSecretKey);
        set_ = false;
        use_({}, false);
        if (const QString error = writeLine({}, std::nullopt); !error.isEmpty())
            row_(QStringLiteral("Listener secret not cleared in the settings file: ") + error);
        return;
    }
    QPointer<ListenerSecret> self = this;
    const QByteArray bytes = secret.toUtf8();
    // The limit counts UTF-8 bytes, not characters: an "é" takes two.
    if (!listener::secretFitsInSignal(bytes)) {
        row_(listenerSecretTooLong(QStringLiteral("not set: the one typed")) +
             (set_ ? QStringLiteral("; the one before stays") : QString()));
        return;
    }
    keep(bytes, [self, bytes](bool stored) {
        if (!self || !stored)
            return;
        self->set_ = true;
        self->use_(bytes, true);
        // No expected text here: a secret just typed replaces whatever the line holds, with the
        // marker and not the secret itself.
        if (const QString error = self->writeLine(ListenerSecretMarker, std::nullopt);
            !error.isEmpty())
            self->row_(QStringLiteral("Listener secret stored, but the settings file was not "
                                      "written: ") +
                       error);
    });
}

void ListenerSecret::keep(const QByteArray& secret, std::function<void(bool stored)> done) {
    QPointer<ListenerSecret> self = this;
    store_.write(ListenerSecretKey, QString::fromUtf8(secret),
                 [self, done = std::move(done)](const QString& error) {
                     if (!self)
                         return;
                     // The store's own words; they never carry the secret.
                     if (!error.isEmpty())
                         self->row_(QStringLiteral("Listener secret not stored in %1: %2")
                                        .arg(self->where(), error));
                     // Runs on failure too, after the row, so callers must test `stored` before
                     // they touch the file.
                     done(error.isEmpty());
                 });
}

// Returns an empty string on success, otherwise a reason worded to follow the caller's own text.
// The file is read afresh each time, so other edits made since the start are kept.
QString ListenerSecret::writeLine(std::string_view value,
                                  const std::optional<std::string>& expected) {
    IniFileRead read = readIniFile(settingsPath_);
    if (read.refused())
        return QStringLiteral("it cannot be read (%1)").arg(fromStd(read.error));
    const std::optional<std::string> current = read.ini.value("listener", "secret");
    // Changed by hand meanwhile: the new text wins.
    if (expected && current != expected)
        return QStringLiteral("it changed meanwhile");
    // Clearing a line that is not there needs no write, so no file is touched for it.
    if (!current && value.empty())
        return {};
    read.ini.setValue("listener", "secret", value);
    const FileWrite written = saveIniFile(read.ini, settingsPath_);
    return written ? QString() : fromStd(written.error);
}

QString ListenerSecret::where() const {
    const QString where = store_.where();
    // Adds the article so the name reads well inside a row, as in "not found in the Secret
    // Service"; other names pass unchanged.
    return where == QStringLiteral("Secret Service") ? QStringLiteral("the Secret Service") : where;
}

} // namespace tw
