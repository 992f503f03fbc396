// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A real Secret Service for a test: gnome-keyring on a session bus of the
// test's own, in a throw-away home. Start it before anything touches D-Bus,
// so the process's session bus is this one.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace tw::test {

class SecretServiceSession {
public:
    SecretServiceSession() = default;
    SecretServiceSession(const SecretServiceSession&) = delete;
    SecretServiceSession& operator=(const SecretServiceSession&) = delete;
    ~SecretServiceSession() {
        for (QProcess* p : {&keyring_, &bus_})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
                p->waitForFinished();
            }
    }

    // Whether this machine has what the session needs; a test skips without.
    static bool available() {
        return !QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty() &&
               !QStandardPaths::findExecutable("dbus-daemon").isEmpty();
    }
    // True once the Secret Service is on the bus.
    bool start() {
        if (!home_.isValid() || !available())
            return false;
        bus_.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
        if (!bus_.waitForStarted() || !QTest::qWaitFor([&] { return bus_.canReadLine(); }, 10000))
            return false;
        const QByteArray address = bus_.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromLatin1(address));
        env.insert("HOME", home_.path());
        env.insert("XDG_DATA_HOME", home_.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", home_.filePath("run"));
        QDir().mkpath(home_.filePath("run"));
        QFile::setPermissions(home_.filePath("run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        keyring_.setProcessEnvironment(env);
        keyring_.start("gnome-keyring-daemon",
                       {"--foreground", "--components=secrets", "--unlock"});
        if (!keyring_.waitForStarted())
            return false;
        keyring_.write("\n"); // an empty password for the new login keyring
        keyring_.closeWriteChannel();
        return QTest::qWaitFor(
            [] {
                return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                    "org.freedesktop.secrets");
            },
            10000);
    }
    QString filePath(const QString& name) const { return home_.filePath(name); }

    // Locks the login keyring, as a screen lock or a timeout would.
    static bool lock() {
        QDBusMessage lock =
            call(QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
        lock << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(Login)});
        return QDBusConnection::sessionBus().call(lock).type() == QDBusMessage::ReplyMessage;
    }
    // Unlocks it as a desktop's unlock would, without a prompt: gnome-keyring's
    // own call with the (empty) password, over a plain session.
    static bool unlock() {
        const QDBusMessage open =
            call(QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("OpenSession"))
            << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
        const QDBusMessage opened = QDBusConnection::sessionBus().call(open);
        if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() < 2)
            return false;
        const auto session = qvariant_cast<QDBusObjectPath>(opened.arguments().at(1));
        for (const QByteArray& password : {QByteArray(), QByteArray("\n")}) {
            QDBusMessage unlock =
                call(QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
                     QStringLiteral("UnlockWithMasterPassword"));
            QDBusArgument secret;
            secret.beginStructure();
            secret << session << QByteArray() << password << QStringLiteral("text/plain");
            secret.endStructure();
            unlock << QVariant::fromValue(QDBusObjectPath(Login)) << QVariant::fromValue(secret);
            if (QDBusConnection::sessionBus().call(unlock).type() == QDBusMessage::ReplyMessage)
                return true;
        }
        return false;
    }

private:
    static inline const QString Login = QStringLiteral("/org/freedesktop/secrets/collection/login");
    static QDBusMessage call(const QString& interface, const QString& method) {
        return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
                                              QStringLiteral("/org/freedesktop/secrets"), interface,
                                              method);
    }

    QTemporaryDir home_;
    QProcess bus_;
    QProcess keyring_;
};

} // namespace tw::test
