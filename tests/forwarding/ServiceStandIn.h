// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A loopback HTTPS server that answers as a chat service would: each
// request is recorded whole (method, path, headers, body) and answered by
// the next scripted answer; the last one repeats.

#include "TestCertificates.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

namespace tw::test {

struct StandInRequest {
    QByteArray method;
    QByteArray path;
    QList<std::pair<QByteArray, QByteArray>> headers; // names in lower case
    QByteArray body;
    QByteArray header(const QByteArray& name) const {
        for (const auto& [n, v] : headers)
            if (n == name)
                return v;
        return {};
    }
};

struct StandInAnswer {
    int status = 200;
    QByteArray reason = "OK";
    QByteArray body = "{\"ok\":true}";
    QList<std::pair<QByteArray, QByteArray>> headers;
    int delayMs = 0;   // answer this late
    bool drop = false; // close the connection instead of answering
    // A body this long instead (its length said in the header), written as
    // the client takes it in.
    qint64 streamBytes = 0;
    // The answer's bytes one at a time, this far apart.
    int trickleMs = 0;
    bool trickleBodyOnly = false; // the head at once, then the body trickles
};

class ServiceStandIn : public QObject {
public:
    explicit ServiceStandIn(const ServerIdentity& identity) {
        server_.setSslConfiguration(identity.serverConfiguration());
        server_.listen(QHostAddress::LocalHost, 0);
        clock.start();
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, this,
                         [this] { accept(); });
    }

    QString baseUrl() const {
        return QStringLiteral("https://localhost:%1").arg(server_.serverPort());
    }
    bool listening() const { return server_.isListening(); }

    QList<StandInAnswer> script{StandInAnswer{}};
    QList<StandInRequest> requests;
    int connections = 0;
    qint64 bytesSent = 0;    // of the answers, all connections
    int closedByClient = 0;  // connections the client closed
    QElapsedTimer clock;     // started with the stand-in
    QList<qint64> requestAt; // clock.elapsed() when each request came whole
    QList<qint64> answerAt;  // when each answer was written

private:
    void accept() {
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            ++connections;
            auto* socket = qobject_cast<QSslSocket*>(s);
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, this,
                             [this, socket, buffer] { read(socket, *buffer); });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                if (!socket->property("closing").toBool())
                    ++closedByClient;
                socket->deleteLater();
            });
        }
    }

    // Requests may come one after another on one kept-open connection.
    void read(QSslSocket* socket, QByteArray& buffer) {
        buffer += socket->readAll();
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            StandInRequest request;
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            qsizetype length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon < 0)
                    continue;
                const QByteArray name = lines[i].left(colon).trimmed().toLower();
                const QByteArray value = lines[i].mid(colon + 1).trimmed();
                request.headers.append({name, value});
                if (name == "content-length")
                    length = value.toLongLong();
            }
            if (buffer.size() < end + 4 + length)
                return;
            request.body = buffer.mid(end + 4, length);
            buffer.remove(0, end + 4 + length);
            const StandInAnswer answer =
                script.value(requests.size(), script.isEmpty() ? StandInAnswer{} : script.back());
            requests.append(request);
            requestAt.append(clock.elapsed());
            if (answer.delayMs > 0)
                QTimer::singleShot(answer.delayMs, socket,
                                   [this, socket, answer] { respond(socket, answer); });
            else
                respond(socket, answer);
        }
    }

    void respond(QSslSocket* socket, const StandInAnswer& answer) {
        answerAt.append(clock.elapsed());
        if (answer.drop) {
            socket->setProperty("closing", true);
            socket->abort();
            return;
        }
        const qint64 length = answer.streamBytes > 0 ? answer.streamBytes : answer.body.size();
        QByteArray bytes =
            "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + answer.reason +
            "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(length) +
            "\r\n";
        for (const auto& [name, value] : answer.headers)
            bytes += name + ": " + value + "\r\n";
        bytes += "\r\n";
        if (answer.trickleMs > 0) {
            if (answer.trickleBodyOnly)
                write(socket, bytes);
            trickle(socket, answer.trickleBodyOnly ? answer.body : bytes + answer.body,
                    answer.trickleMs);
            return;
        }
        if (answer.streamBytes == 0) {
            write(socket, bytes + answer.body);
            return;
        }
        write(socket, bytes);
        // Another 64 KB whenever the last has gone out, until all are sent.
        auto left = std::make_shared<qint64>(answer.streamBytes);
        const auto more = [this, socket, left] {
            if (*left <= 0 || socket->bytesToWrite() > 0)
                return;
            const qint64 n = std::min<qint64>(*left, 64 * 1024);
            *left -= n;
            write(socket, QByteArray(n, 'x'));
        };
        QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, more);
        more();
    }

    void write(QSslSocket* socket, const QByteArray& bytes) {
        bytesSent += bytes.size();
        socket->write(bytes);
    }

    void trickle(QSslSocket* socket, const QByteArray& bytes, int everyMs) {
        auto* timer = new QTimer(socket);
        auto next = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [this, socket, bytes, next, timer] {
            if (*next >= bytes.size()) {
                timer->stop();
                return;
            }
            write(socket, bytes.mid((*next)++, 1));
        });
        timer->start(everyMs);
    }

    QSslServer server_;
};

} // namespace tw::test
