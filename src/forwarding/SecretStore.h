#pragma once

// Where the destinations' secrets live: the desktop's Secret Service when
// one runs, otherwise a file that only the user may read. Never the
// settings file. Answers may come later, from the event loop.

#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace tw::forwarding {

class SecretStore {
public:
    using Read = std::function<void(std::optional<QString> secret)>;
    using Written = std::function<void(const QString& error)>; // empty: stored

    virtual ~SecretStore() = default;
    virtual void read(const QString& key, Read done) = 0;
    virtual void write(const QString& key, const QString& secret, Written done) = 0;
    virtual void remove(const QString& key) = 0;
    // For the settings page: "Secret Service" or the file's path.
    virtual QString where() const = 0;

protected:
    SecretStore() = default;
    SecretStore(const SecretStore&) = default;
    SecretStore& operator=(const SecretStore&) = default;
};

// A JSON object of key and secret in one file, mode 0600, rewritten whole.
class FileSecretStore final : public SecretStore {
public:
    explicit FileSecretStore(std::filesystem::path file) : file_(std::move(file)) {}
    void read(const QString& key, Read done) override;
    void write(const QString& key, const QString& secret, Written done) override;
    void remove(const QString& key) override;
    QString where() const override;

private:
    std::filesystem::path file_;
};

// Qt Keychain over the Secret Service; the service name is "Tidewatch".
class KeychainSecretStore final : public SecretStore {
public:
    void read(const QString& key, Read done) override;
    void write(const QString& key, const QString& secret, Written done) override;
    void remove(const QString& key) override;
    QString where() const override { return QStringLiteral("Secret Service"); }
};

// The Secret Service when it is on the session bus now (it is not started
// for us: a locked keyring would wait for a password prompt), else the file.
std::unique_ptr<SecretStore> openSecretStore(const std::filesystem::path& fallbackFile);

} // namespace tw::forwarding
