#include "SecretStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace tw::forwarding {

namespace {

constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

QString pathOf(const std::filesystem::path& file) {
    return QString::fromStdString(file.string());
}

QJsonObject load(const std::filesystem::path& file) {
    QFile f(pathOf(file));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

QString save(const std::filesystem::path& file, const QJsonObject& secrets) {
    const QString path = pathOf(file);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return f.errorString();
    // Owner only before a byte is written.
    if (!f.setPermissions(OwnerOnly))
        return QStringLiteral("cannot make the file private");
    f.write(QJsonDocument(secrets).toJson(QJsonDocument::Indented));
    if (!f.commit())
        return f.errorString();
    return {};
}

} // namespace

void FileSecretStore::read(const QString& key, Read done) {
    const QJsonValue value = load(file_).value(key);
    done(value.isString() ? std::optional(value.toString()) : std::nullopt);
}

void FileSecretStore::write(const QString& key, const QString& secret, Written done) {
    QJsonObject secrets = load(file_);
    secrets.insert(key, secret);
    done(save(file_, secrets));
}

void FileSecretStore::remove(const QString& key) {
    QJsonObject secrets = load(file_);
    if (secrets.contains(key)) {
        secrets.remove(key);
        save(file_, secrets);
    }
}

QString FileSecretStore::where() const {
    return QDir::toNativeSeparators(pathOf(file_));
}

} // namespace tw::forwarding
