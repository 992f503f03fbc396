// SPDX-License-Identifier: GPL-3.0-or-later
#include "SecretStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace tw::forwarding {

namespace {

// Keeps secrets in the desktop's Secret Service through Qt Keychain, asking over D-Bus whether the
// keyring is locked before a read or write job starts. Both steps are asynchronous: the lock
// answer starts the job or reports the lock, and the caller's callback runs later from the event
// loop. A reader told of a lock registers through whenUnlocked, and UnlockWatch runs it again
// after the service signals a change. openSecretStore chooses between this store and the file.
const QString Service = QStringLiteral("Tidewatch");
const QString SecretsName = QStringLiteral("org.freedesktop.secrets");
const QString SecretsPath = QStringLiteral("/org/freedesktop/secrets");
const QString SecretsService = QStringLiteral("org.freedesktop.Secret.Service");

using Attributes = QMap<QString, QString>;

// Whether the Secret Service holds the key in a locked collection.
void askLocked(const QString& key, QObject* context, std::function<void(bool locked)> done) {
    QDBusMessage search = QDBusMessage::createMethodCall(SecretsName, SecretsPath, SecretsService,
                                                         QStringLiteral("SearchItems"));
    // The attributes Qt Keychain stores its entries under.
    search << QVariant::fromValue(
        Attributes{{QStringLiteral("server"), Service}, {QStringLiteral("user"), key}});
    // The watcher is a child of context, and context is also the receiver below, so deleting
    // context drops both the pending call and its callback.
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(search), context);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, context, [watcher, done = std::move(done)] {
            watcher->deleteLater();
            // SearchItems answers with two lists of item paths, the unlocked ones and then the
            // locked ones. Something in the second list means the key exists but cannot be read
            // yet.
            const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> reply =
                *watcher;
            // An error counts as not locked: the caller goes on to its keychain job, which reports
            // the failure in its own words.
            done(!reply.isError() && !reply.argumentAt<1>().isEmpty());
        });
}

// Whether the collection new entries go to is locked.
void askDefaultLocked(QObject* context, std::function<void(bool locked)> done) {
    const QDBusMessage alias =
        QDBusMessage::createMethodCall(SecretsName, SecretsPath, SecretsService,
                                       QStringLiteral("ReadAlias"))
        << QStringLiteral("default");
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(alias), context);
    // Two calls in a row, since the collection's path is known only from the first reply. The
    // lambda is mutable so that it can move done into the second one; that is sound because a
    // watcher finishes once.
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, context,
        [watcher, context, done = std::move(done)]() mutable {
            watcher->deleteLater();
            const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
            // The service answers "/" when no collection has the alias. Nothing can be locked
            // then, so the write may go ahead.
            if (reply.isError() || reply.value().path() == u"/") {
                done(false);
                return;
            }
            const QDBusMessage get =
                QDBusMessage::createMethodCall(SecretsName, reply.value().path(),
                                               QStringLiteral("org.freedesktop.DBus.Properties"),
                                               QStringLiteral("Get"))
                << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
            auto* second =
                new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get), context);
            QObject::connect(second, &QDBusPendingCallWatcher::finished, context,
                             [second, done = std::move(done)] {
                                 second->deleteLater();
                                 const QDBusPendingReply<QDBusVariant> locked = *second;
                                 // Properties.Get wraps the value in a variant, hence the double
                                 // unwrapping. A failed call again counts as not locked.
                                 done(!locked.isError() && locked.value().variant().toBool());
                             });
        });
}

} // namespace

// Runs the waiting readers again when the Secret Service says a collection
// changed (locking and unlocking do) or it comes back on the bus.
class KeychainSecretStore::UnlockWatch {
public:
    UnlockWatch() {
        // With its interval left at 0 the timer fires on the next pass of the event loop. A burst
        // of signals only restarts it, so the burst leads to one run of the waiting readers.
        changed_.setSingleShot(true);
        QObject::connect(&changed_, &QTimer::timeout, &changed_, [this] { runWaiting(); });
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Qt D-Bus connects signals to named slots only: the timer's start()
        // runs the waiting readers from the event loop.
        for (const char* signal : {"CollectionChanged", "CollectionCreated"})
            bus.connect(SecretsName, SecretsPath, SecretsService, QLatin1StringView(signal),
                        &changed_, SLOT(start()));
    }

    // One registration gives one run. A reader that finds the keyring still locked has to register
    // again.
    void add(QObject* context, std::function<void()> again) {
        waiting_.push_back({context, std::move(again)});
    }

private:
    void runWaiting() {
        // The list is moved out first because a reader may call add() while it runs. Its new entry
        // then lands in the emptied member and waits for the next change, instead of growing the
        // vector this loop walks.
        auto waiting = std::move(waiting_);
        waiting_.clear();
        // A change signal does not prove an unlock, nor does it tell which readers it concerns, so
        // each reader whose context still exists runs and finds out by reading again.
        for (auto& [context, again] : waiting)
            if (context)
                again();
    }

    QTimer changed_;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting_;
};

KeychainSecretStore::KeychainSecretStore() : watch_(std::make_unique<UnlockWatch>()) {
    // D-Bus can marshal the attribute map only once its type is registered. Doing it here puts it
    // ahead of the first SearchItems call.
    qDBusRegisterMetaType<Attributes>();
}

KeychainSecretStore::~KeychainSecretStore() = default;

QString KeychainSecretStore::lockedProblem() {
    return QStringLiteral("the Secret Service's keyring is locked. Unlock it (log in to the "
                          "desktop, or open your keyring or passwords app); it is read again as "
                          "soon as it is unlocked");
}

void KeychainSecretStore::read(const QString& key, Read done) {
    // Asked first: Qt Keychain would wait on an unlock prompt that, without a
    // desktop, never comes.
    auto* context = new QObject; // lives until the answer
    // context has no parent, so each path must release it: the locked branch does so here, the
    // other when the job finishes. Either way done is called once.
    askLocked(key, context, [key, context, done = std::move(done)](bool locked) {
        if (locked) {
            context->deleteLater();
            done({std::nullopt, lockedProblem(), true});
            return;
        }
        auto* job = new QKeychain::ReadPasswordJob(Service); // deletes itself when finished
        job->setKey(key);
        QObject::connect(job, &QKeychain::Job::finished, context, [job, context, done] {
            context->deleteLater();
            // Three different results: a stored secret; an empty SecretRead for a missing entry,
            // whose ok() is still true; and a problem text when the store could not answer.
            // Callers rely on the last two staying apart.
            if (job->error() == QKeychain::NoError)
                done({job->textData(), {}, false});
            else if (job->error() == QKeychain::EntryNotFound)
                done({});
            else
                // The store's own words; they never carry the secret.
                done({std::nullopt, u"the Secret Service did not answer: " % job->errorString(),
                      false});
        });
        job->start();
    });
}

void KeychainSecretStore::write(const QString& key, const QString& secret, Written done) {
    auto* context = new QObject;
    // Asks about the default collection rather than the key, because a new key has no entry to
    // search for yet.
    askDefaultLocked(context, [key, secret, context, done = std::move(done)](bool locked) {
        // The secret is not kept for a later attempt, which is why the message tells the user to
        // save again.
        if (locked) {
            context->deleteLater();
            done(QStringLiteral("the Secret Service's keyring is locked: unlock it, then save "
                                "again"));
            return;
        }
        auto* job = new QKeychain::WritePasswordJob(Service);
        job->setKey(key);
        job->setTextData(secret);
        QObject::connect(job, &QKeychain::Job::finished, context, [job, context, done] {
            context->deleteLater();
            // An empty string is the success value of Written, so the error text is passed on only
            // when the job failed.
            done(job->error() == QKeychain::NoError ? QString() : job->errorString());
        });
        job->start();
    });
}

void KeychainSecretStore::remove(const QString& key) {
    // Runs without a lock query and without a finished handler: the caller gets no word of the
    // outcome.
    auto* job = new QKeychain::DeletePasswordJob(Service);
    job->setKey(key);
    job->start();
}

void KeychainSecretStore::whenUnlocked(QObject* context, std::function<void()> again) {
    watch_->add(context, std::move(again));
}

std::unique_ptr<SecretStore> openSecretStore(const std::filesystem::path& fallbackFile) {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // Decided once, at the time of the call: a service that appears on the bus later does not
    // change the store already returned. interface() is checked because it is null without a
    // connection.
    if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(SecretsName))
        return std::make_unique<KeychainSecretStore>();
    return std::make_unique<FileSecretStore>(fallbackFile);
}

} // namespace tw::forwarding
