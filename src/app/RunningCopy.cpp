// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunningCopy.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tw {

namespace {

// Lets a starting process find out over a local socket whether another copy serves the same
// settings file, and take over that role if none does. The constructor works out the socket path,
// and claim() asks there first and listens only when nobody is connected to it. From then on
// serveClient() handles each later start: one request line in, at most one answer line out, then
// the connection is closed. Both sides use these same constants, so a changed text must still fit
// the size limits.
const QByteArray ShowRequest = QByteArrayLiteral("show\n");
const QByteArray WhichRequest = QByteArrayLiteral("which\n");
const QByteArray ShownAnswer = QByteArrayLiteral("shown\n");
// The length of "which\n", the longest request; "show\n" has 5 bytes.
constexpr qsizetype RequestMax = 6;
// Bounds what is read from whatever program holds the socket; "headless 1234\n" takes 14 bytes.
constexpr qsizetype AnswerMax = 64;
constexpr int AnswerWaitMs = 5000;

QString hashOf(const std::filesystem::path& settingsFile) {
    std::error_code ec;
    // Resolves links and dots, so different spellings of one file lead to the same socket. The
    // file itself need not exist yet.
    std::filesystem::path file = std::filesystem::weakly_canonical(settingsFile, ec);
    if (ec)
        file = std::filesystem::absolute(settingsFile, ec).lexically_normal();
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(file.string()),
                                                       QCryptographicHash::Sha256);
    // 24 of the 64 hex digits keep the name short, as a socket path has a tight length limit.
    return QString::fromLatin1(digest.toHex().left(24));
}

// A folder only this user can enter and change.
bool isPrivateFolder(const QString& folder, bool followLink) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(folder);
    // stat judges the folder a link points to; lstat judges the link itself, which then fails the
    // directory test.
    if ((followLink ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0)
        return false;
    // The mask 077 covers every right of group and others: mode 0700 passes, while 0750 leaves 050
    // and is refused.
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// The private folder in the temporary folder, made on first use; problem
// is set when something else holds its name.
QString temporaryFolder(QString& problem) {
    // The user id in the name keeps users who share the temporary folder apart.
    const QString folder = QDir::tempPath() % u"/tidewatch-" % QString::number(::getuid());
    const QByteArray name = QFile::encodeName(folder);
    ::mkdir(name.constData(), 0700); // an existing one is checked below
    struct stat st {};
    // lstat, so that a link under this name counts as not a folder, wherever it points.
    if (::lstat(name.constData(), &st) != 0)
        problem = QStringLiteral("cannot make the folder %1").arg(folder);
    else if (!S_ISDIR(st.st_mode))
        problem = QStringLiteral("%1 is not a folder").arg(folder);
    else if (st.st_uid != ::getuid())
        problem = QStringLiteral("the folder %1 belongs to another user").arg(folder);
    else if ((st.st_mode & 077) != 0)
        problem = QStringLiteral("the folder %1 is open to other users").arg(folder);
    return folder;
}

// "headless 1234\n" -> headless, 1234.
bool readFaceAnswer(const QByteArray& answer, RunningCopy::Face& face, qint64& pid) {
    // Two spaces in a row would give an empty third word, and the answer would be refused.
    const QList<QByteArray> words = answer.trimmed().split(' ');
    if (words.size() != 2)
        return false;
    if (words[0] == "window")
        face = RunningCopy::Face::Window;
    else if (words[0] == "headless")
        face = RunningCopy::Face::Headless;
    else
        return false;
    // A bad number is found only after face has been set, so both outputs count only when this
    // returns true.
    bool ok = false;
    pid = words[1].toLongLong(&ok);
    return ok;
}

} // namespace

RunningCopy::RunningCopy(const std::filesystem::path& settingsFile, Face face, QObject* parent)
    : QObject(parent), face_(face), location_(locate(settingsFile)) {}

RunningCopy::~RunningCopy() = default;

RunningCopy::Location RunningCopy::locate(const std::filesystem::path& settingsFile) {
    Location location;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString folder;
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime, true))
        folder = runtime;
    else
        folder = temporaryFolder(location.problem);
    location.path = folder % u"/tidewatch-" % hashOf(settingsFile);
    // The path is already filled in here, so socketPath() can name it even when the folder cannot
    // be used.
    if (!location.problem.isEmpty())
        return location;

    const QByteArray name = QFile::encodeName(location.path);
    // The path needs room for a closing null byte: where sun_path has 108 bytes, as on Linux, 107
    // fit and 108 are refused.
    if (name.size() >= qsizetype(sizeof(sockaddr_un::sun_path))) {
        location.problem = QStringLiteral("the socket path %1 is too long (%2 bytes, at most %3)")
                               .arg(location.path)
                               .arg(name.size())
                               .arg(sizeof(sockaddr_un::sun_path) - 1);
        return location;
    }
    struct stat st {};
    // A failing lstat is no problem here, as normally there is no socket yet.
    if (::lstat(name.constData(), &st) == 0 && st.st_uid != ::getuid())
        location.problem =
            QStringLiteral("the socket %1 belongs to another user").arg(location.path);
    return location;
}

RunningCopy::Answer RunningCopy::askRunningCopy(Ask ask) {
    QLocalSocket socket;
    socket.connectToServer(location_.path);
    // Refused at once when nobody serves the socket file, or there is none.
    if (!socket.waitForConnected(AnswerWaitMs))
        return socket.error() == QLocalSocket::SocketTimeoutError ? Answer::Silent : Answer::NoCopy;
    socket.write(ask == Ask::Show ? ShowRequest : WhichRequest);
    // Each wait has its own limit of AnswerWaitMs, so the whole exchange can take longer than
    // that.
    if (!socket.waitForBytesWritten(AnswerWaitMs))
        return Answer::Silent;
    QByteArray answer;
    // The answer may arrive in pieces, so reading goes on until a newline or 64 bytes. Bytes
    // already buffered are checked first, since waitForReadyRead waits for new ones. A peer that
    // hangs up early counts as Silent.
    while (!answer.contains('\n') && answer.size() < AnswerMax) {
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(AnswerWaitMs))
            return Answer::Silent;
        answer += socket.read(AnswerMax - answer.size());
    }
    // Tested before readFaceAnswer, which wants two words and would refuse "shown".
    if (ask == Ask::Show && answer == ShownAnswer)
        return Answer::Shown;
    return readFaceAnswer(answer, runningFace_, runningPid_) ? Answer::Running : Answer::Silent;
}

RunningCopy::Claim RunningCopy::claim(Ask ask) {
    if (!location_.problem.isEmpty()) {
        problem_ = location_.problem;
        return Claim::Failed;
    }
    switch (askRunningCopy(ask)) {
    case Answer::Shown:
        return Claim::ShownThere;
    case Answer::Running:
        // A window answers a show request with "shown", so a face in reply to Ask::Show means a
        // headless copy.
        return ask == Ask::Show ? Claim::HeadlessThere : Claim::RunningThere;
    case Answer::Silent:
        // Alive but hung, or not a Tidewatch: its socket is left alone.
        problem_ =
            QStringLiteral("a program holds the socket %1 without answering").arg(location_.path);
        return Claim::Failed;
    // The only answer that goes on to listen; in the other cases the socket belongs to a running
    // program and must not be removed.
    case Answer::NoCopy:
        break;
    }
    server_ = new QLocalServer(this);
    // Only this user may ask the window to show.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(location_.path)) {
        // Nobody answered on it: a crashed copy left it behind.
        QLocalServer::removeServer(location_.path);
        if (!server_->listen(location_.path)) {
            problem_ = QStringLiteral("cannot serve the socket %1: %2")
                           .arg(location_.path, server_->errorString());
            return Claim::Failed;
        }
    }
    connect(server_, &QLocalServer::newConnection, this, [this] { serveClient(); });
    return Claim::Ours;
}

QByteArray RunningCopy::answerTo(const QByteArray& request) {
    // For example "window 1234\n", the form readFaceAnswer takes apart on the other side.
    const QByteArray faceAnswer = (face_ == Face::Window ? "window " : "headless ") +
                                  QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    if (request == WhichRequest)
        return faceAnswer;
    if (request != ShowRequest)
        return {}; // dropped unanswered
    // A headless copy answers both requests with its face, from which claim() derives
    // HeadlessThere.
    if (face_ == Face::Headless)
        return faceAnswer;
    // Runs before the answer is written, so a callback slower than AnswerWaitMs makes the asking
    // start give up and report Failed.
    if (show_)
        show_();
    return ShownAnswer;
}

void RunningCopy::serveClient() {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* client = server_->nextPendingConnection()) {
        // A finished client would otherwise stay in memory as a child of the server. Its deletion
        // also drops the timer below, which has the client as its context.
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        // A client that never asks is not kept.
        QTimer::singleShot(AnswerWaitMs, client, [client] { client->disconnectFromServer(); });
        connect(client, &QLocalSocket::readyRead, this, [this, client] {
            // peek leaves a partial request in the buffer, so the next readyRead sees it from its
            // start.
            const QByteArray request = client->peek(RequestMax);
            if (!request.contains('\n') && request.size() < RequestMax)
                return; // not whole yet
            // For "show\n" the newline is at 4 and 5 bytes are read. Six bytes without a newline
            // give -1 + 1 = 0, so the request is empty and goes unanswered.
            const QByteArray answer = answerTo(client->read(request.indexOf('\n') + 1));
            if (!answer.isEmpty()) {
                client->write(answer);
                client->flush();
            }
            // Closes only after the pending answer bytes have been written.
            client->disconnectFromServer();
        });
    }
}

} // namespace tw
