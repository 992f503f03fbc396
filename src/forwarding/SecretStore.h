// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the destinations' secrets live: the desktop's Secret Service when
// one runs, otherwise a file that only the user may read. Never the
// settings file. Answers may come later, from the event loop.

#include <QString>

class QObject;
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace tw::forwarding {

// What a read found. A store that cannot answer says why (its file does not
// parse, it is locked) instead of taking the secret for missing.
struct SecretRead {
    std::optional<QString> secret; // none: nothing is stored under the key
    QString problem;               // the store could not answer: why, and what to do
    bool locked = false;           // a locked keyring: whenUnlocked tells when to ask again
    bool ok() const { return problem.isEmpty(); }
};

class SecretStore {
public:
    using Read = std::function<void(const SecretRead& read)>;
    using Written = std::function<void(const QString& error)>; // empty: stored
    using Warn = std::function<void(const QString& row)>;

    virtual ~SecretStore() = default;
    virtual void read(const QString& key, Read done) = 0;
    // Refused, with the reason, when the store cannot be read back first.
    virtual void write(const QString& key, const QString& secret, Written done) = 0;
    virtual void remove(const QString& key) = 0;
    // For the settings page: "Secret Service" or the file's path.
    virtual QString where() const = 0;
    // Runs again once, from the event loop, when a store that answered
    // locked has been unlocked; never after context is gone.
    virtual void whenUnlocked(QObject* context, std::function<void()> again) {
        (void)context;
        (void)again;
    }
    // Rows about the store itself (a file others may read), each said once.
    void onWarning(Warn warn) { warn_ = std::move(warn); }

protected:
    void warn(const QString& row) const {
        if (warn_)
            warn_(row);
    }

    SecretStore() = default;
    SecretStore(const SecretStore&) = default;
    SecretStore& operator=(const SecretStore&) = default;

private:
    Warn warn_;
};

// A JSON object of key and secret in one file, mode 0600, rewritten whole.
// A file that does not parse is never written over, nor read from, until it
// parses again; a file others may read is said once.
class FileSecretStore final : public SecretStore {
public:
    explicit FileSecretStore(std::filesystem::path file) : file_(std::move(file)) {}
    void read(const QString& key, Read done) override;
    void write(const QString& key, const QString& secret, Written done) override;
    void remove(const QString& key) override;
    QString where() const override;

private:
    struct Loaded;
    Loaded load() const;

    std::filesystem::path file_;
    mutable bool warnedMode_ = false;
};

// Qt Keychain over the Secret Service; the service name is "Tidewatch". An
// entry not found, or an error, is checked against the keyring's lock, and a
// locked keyring is watched until it unlocks.
class KeychainSecretStore final : public SecretStore {
public:
    KeychainSecretStore();
    ~KeychainSecretStore() override;
    KeychainSecretStore(const KeychainSecretStore&) = delete;
    KeychainSecretStore& operator=(const KeychainSecretStore&) = delete;

    void read(const QString& key, Read done) override;
    void write(const QString& key, const QString& secret, Written done) override;
    void remove(const QString& key) override;
    QString where() const override { return QStringLiteral("Secret Service"); }
    void whenUnlocked(QObject* context, std::function<void()> again) override;

    // The words a locked keyring is reported with.
    static QString lockedProblem();

private:
    class UnlockWatch;
    std::unique_ptr<UnlockWatch> watch_;
};

// The Secret Service when it is on the session bus now (it is not started
// for us: a locked keyring would wait for a password prompt), else the file.
std::unique_ptr<SecretStore> openSecretStore(const std::filesystem::path& fallbackFile);

} // namespace tw::forwarding
