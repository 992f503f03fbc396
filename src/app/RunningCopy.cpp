#include "RunningCopy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <unistd.h>

namespace tw {

namespace {

const QByteArray ShowRequest = QByteArrayLiteral("show\n");
const QByteArray ShownAnswer = QByteArrayLiteral("shown\n");
constexpr int AnswerWaitMs = 5000;

QString hashOf(const std::filesystem::path& settingsFile) {
    std::error_code ec;
    std::filesystem::path file = std::filesystem::weakly_canonical(settingsFile, ec);
    if (ec)
        file = std::filesystem::absolute(settingsFile, ec).lexically_normal();
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(file.string()),
                                                       QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(24));
}

} // namespace

RunningCopy::RunningCopy(const std::filesystem::path& settingsFile, QObject* parent)
    : QObject(parent), path_(socketPath(settingsFile)) {}

RunningCopy::~RunningCopy() = default;

QString RunningCopy::socketPath(const std::filesystem::path& settingsFile) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QDir(runtime).exists())
        return runtime % u"/tidewatch-" % hashOf(settingsFile);
    return QDir::tempPath() % u"/tidewatch-" % QString::number(::getuid()) % u'-' %
           hashOf(settingsFile);
}

RunningCopy::Answer RunningCopy::askRunningCopy(Ask ask) const {
    QLocalSocket socket;
    socket.connectToServer(path_);
    // Refused at once when nobody serves the socket file, or there is none.
    if (!socket.waitForConnected(AnswerWaitMs))
        return socket.error() == QLocalSocket::SocketTimeoutError ? Answer::Silent : Answer::NoCopy;
    // The copy drops a client that asks nothing.
    if (ask == Ask::Nothing)
        return Answer::Running;
    socket.write(ShowRequest);
    if (!socket.waitForBytesWritten(AnswerWaitMs))
        return Answer::Silent;
    while (socket.bytesAvailable() < ShownAnswer.size())
        if (!socket.waitForReadyRead(AnswerWaitMs))
            return Answer::Silent;
    return socket.read(ShownAnswer.size()) == ShownAnswer ? Answer::Shown : Answer::Silent;
}

RunningCopy::Claim RunningCopy::claim(Ask ask) {
    switch (askRunningCopy(ask)) {
    case Answer::Shown:
        return Claim::ShownThere;
    case Answer::Running:
        return Claim::RunningThere;
    case Answer::Silent:
        // Alive but hung, or not a Tidewatch: its socket is left alone.
        return Claim::Failed;
    case Answer::NoCopy:
        break;
    }
    server_ = new QLocalServer(this);
    // Only this user may ask the window to show.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path_)) {
        // Nobody answered on it: a crashed copy left it behind.
        QLocalServer::removeServer(path_);
        if (!server_->listen(path_))
            return Claim::Failed;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] { serveClient(); });
    return Claim::Ours;
}

void RunningCopy::serveClient() {
    while (QLocalSocket* client = server_->nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        // A client that never asks is not kept.
        QTimer::singleShot(AnswerWaitMs, client, [client] { client->disconnectFromServer(); });
        connect(client, &QLocalSocket::readyRead, this, [this, client] {
            if (client->bytesAvailable() < ShowRequest.size())
                return;
            // Anything but the one request is dropped unanswered.
            if (client->read(ShowRequest.size()) == ShowRequest) {
                if (show_)
                    show_();
                client->write(ShownAnswer);
                client->flush();
            }
            client->disconnectFromServer();
        });
    }
}

} // namespace tw
