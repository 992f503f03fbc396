#include "SecretStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <qt6keychain/keychain.h>

namespace tw::forwarding {

namespace {

const QString Service = QStringLiteral("Tidewatch");

} // namespace

void KeychainSecretStore::read(const QString& key, Read done) {
    auto* job = new QKeychain::ReadPasswordJob(Service); // deletes itself when finished
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, job, [job, done = std::move(done)] {
        done(job->error() == QKeychain::NoError ? std::optional(job->textData()) : std::nullopt);
    });
    job->start();
}

void KeychainSecretStore::write(const QString& key, const QString& secret, Written done) {
    auto* job = new QKeychain::WritePasswordJob(Service);
    job->setKey(key);
    job->setTextData(secret);
    QObject::connect(job, &QKeychain::Job::finished, job, [job, done = std::move(done)] {
        done(job->error() == QKeychain::NoError ? QString() : job->errorString());
    });
    job->start();
}

void KeychainSecretStore::remove(const QString& key) {
    auto* job = new QKeychain::DeletePasswordJob(Service);
    job->setKey(key);
    job->start();
}

std::unique_ptr<SecretStore> openSecretStore(const std::filesystem::path& fallbackFile) {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface() &&
        bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")))
        return std::make_unique<KeychainSecretStore>();
    return std::make_unique<FileSecretStore>(fallbackFile);
}

} // namespace tw::forwarding
