// SPDX-License-Identifier: GPL-3.0-or-later
#include "SecretStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace tw::forwarding {

namespace {

namespace fs = std::filesystem;

// Keeps secrets by name in one JSON object on disk. Each read, write and remove loads the file
// afresh, so a change made by hand is seen at the next call; write and remove alter the loaded
// copy and save the whole object. When loading finds a problem, nothing is written. The callbacks
// run before read and write return.
constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

QString pathOf(const fs::path& file) {
    return QDir::toNativeSeparators(QString::fromStdString(file.string()));
}

// "line 3, column 1" of a byte offset.
QString placeOf(const QByteArray& bytes, qsizetype offset) {
    offset = std::clamp<qsizetype>(offset, 0, bytes.size());
    const QByteArrayView before(bytes.constData(), offset);
    const qsizetype line = before.count('\n') + 1;
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    return QStringLiteral("line %1, column %2").arg(line).arg(offset - lineStart + 1);
}

QString save(const fs::path& file, const QJsonObject& secrets) {
    const QString path = QString::fromStdString(file.string());
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Bytes go to a temporary file that replaces the old one only in commit(), so a return before
    // that leaves the old secrets whole.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return f.errorString();
    // Owner only before a byte is written.
    if (!f.setPermissions(OwnerOnly))
        return QStringLiteral("cannot make the file private");
    f.write(QJsonDocument(secrets).toJson(QJsonDocument::Indented));
    // Also fails if the write above did, which is why that result is not looked at.
    if (!f.commit())
        return f.errorString();
    return {};
}

} // namespace

struct FileSecretStore::Loaded {
    QJsonObject secrets;
    QString problem; // the file is there but cannot be used: it stays as it is
};

FileSecretStore::Loaded FileSecretStore::load() const {
    std::error_code error;
    const fs::file_status status = fs::status(file_, error);
    // A missing file is an empty store, which the first write creates. It is tested before error,
    // as status() may set that too when nothing is there.
    if (status.type() == fs::file_type::not_found)
        return {};
    const QString path = pathOf(file_);
    const auto kept = [&](const QString& why) {
        return Loaded{{},
                      path % u" cannot be read: " % why %
                          u". Forwarding and the listener do not use it, and it is not written "
                          u"over, until it is mended by hand"};
    };
    if (error || status.type() != fs::file_type::regular)
        return kept(QStringLiteral("it is not a file"));
    // Any bit beyond the owner's read and write counts: mode 0640 leaves 0040. This only warns,
    // and the file is still read.
    if (const auto wide = status.permissions() & ~(fs::perms::owner_read | fs::perms::owner_write);
        wide != fs::perms::none && !warnedMode_) {
        warnedMode_ = true;
        warn(path % u" is open to others (mode " %
             QString::number(int(status.permissions() & fs::perms::mask), 8)
                 .rightJustified(4, u'0') %
             u"): it holds secrets, so make it yours alone with chmod 600");
    }
    QFile f(QString::fromStdString(file_.string()));
    if (!f.open(QIODevice::ReadOnly))
        return kept(f.errorString());
    const QByteArray bytes = f.readAll();
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError)
        return kept(placeOf(bytes, parse.offset) % u": " % parse.errorString());
    if (!document.isObject())
        return kept(QStringLiteral("it is not one JSON object of names and secrets"));
    return {document.object(), {}};
}

void FileSecretStore::read(const QString& key, Read done) {
    const Loaded loaded = load();
    if (!loaded.problem.isEmpty()) {
        done({std::nullopt, loaded.problem, false});
        return;
    }
    const QJsonValue value = loaded.secrets.value(key);
    // A missing name and a value that is not a string both give no secret and no problem.
    done({value.isString() ? std::optional(value.toString()) : std::nullopt, {}, false});
}

void FileSecretStore::write(const QString& key, const QString& secret, Written done) {
    Loaded loaded = load();
    if (!loaded.problem.isEmpty()) {
        done(loaded.problem);
        return;
    }
    loaded.secrets.insert(key, secret);
    // An empty text from save means it was written.
    done(save(file_, loaded.secrets));
}

void FileSecretStore::remove(const QString& key) {
    Loaded loaded = load();
    // An absent key leaves the file untouched, so removing never creates one.
    if (loaded.problem.isEmpty() && loaded.secrets.contains(key)) {
        loaded.secrets.remove(key);
        save(file_, loaded.secrets);
    }
}

QString FileSecretStore::where() const {
    return pathOf(file_);
}

} // namespace tw::forwarding
