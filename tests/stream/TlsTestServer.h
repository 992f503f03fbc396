// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// An in-process TLS server on 127.0.0.1 that plays the exchange: it reads
// the upgrade request, answers as told and writes the stream bytes the
// test gives it, in pieces when asked (each write its own TLS record).

#include "TestCertificates.h"

#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <functional>

namespace tw::test {

inline const QByteArray SwitchingAnswer = "HTTP/1.1 101 Switching Protocols\r\n"
                                          "Upgrade: websocket\r\n"
                                          "Connection: Upgrade\r\n"
                                          "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"
                                          "\r\n";

class TlsTestServer : public QObject {
public:
    explicit TlsTestServer(const ServerIdentity& identity) {
        server_.setSslConfiguration(identity.serverConfiguration());
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, this,
                         [this] { accept(); });
    }

    quint16 port() const { return server_.serverPort(); }
    bool listening() const { return server_.isListening(); }

    // What happens once the request is complete.
    bool answerRequest = true;
    QByteArray answer = SwitchingAnswer;
    QByteArray stream; // written after the answer
    int pieceSize = 0; // 0: answer and stream in one write
    bool closeAfterStream = false;

    int connections = 0;
    QByteArray request;  // up to and including the blank line
    QByteArray received; // everything after the request
    bool clientGone = false;

    QSslSocket* client() const { return client_; }
    void send(const QByteArray& bytes) {
        if (client_)
            client_->write(bytes);
    }
    void closeClient() {
        if (client_)
            client_->disconnectFromHost();
    }

    // The client's frames after the request, unmasked: "opcode:payload";
    // "unmasked!" marks a frame that came without a mask.
    QList<QByteArray> clientFrames() const {
        QList<QByteArray> frames;
        qsizetype i = 0;
        while (received.size() - i >= 2) {
            const auto b0 = static_cast<unsigned char>(received[i]);
            const auto b1 = static_cast<unsigned char>(received[i + 1]);
            qsizetype header = 2;
            quint64 length = b1 & 0x7F;
            if (length == 126) {
                if (received.size() - i < 4)
                    break;
                length = (quint64(static_cast<unsigned char>(received[i + 2])) << 8) |
                         static_cast<unsigned char>(received[i + 3]);
                header = 4;
            } else if (length == 127) {
                break; // never sent by the client in these tests
            }
            if (!(b1 & 0x80)) {
                frames << "unmasked!";
                break;
            }
            if (received.size() - i < header + 4 + qsizetype(length))
                break;
            const QByteArray key = received.mid(i + header, 4);
            QByteArray payload = received.mid(i + header + 4, qsizetype(length));
            for (qsizetype k = 0; k < payload.size(); ++k)
                payload[k] = static_cast<char>(payload[k] ^ key[k % 4]);
            frames << QByteArray::number(b0 & 0x0F) + ":" + payload;
            i += header + 4 + qsizetype(length);
        }
        return frames;
    }

private:
    void accept() {
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            ++connections;
            client_ = qobject_cast<QSslSocket*>(s);
            request.clear();
            received.clear();
            clientGone = false;
            QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
            QObject::connect(s, &QTcpSocket::disconnected, this, [this, s] {
                if (s == client_)
                    clientGone = true;
                s->deleteLater();
            });
            read(s);
        }
    }

    void read(QTcpSocket* s) {
        if (s != client_)
            return;
        const QByteArray bytes = s->readAll();
        const auto end = request.indexOf("\r\n\r\n");
        if (end >= 0) {
            received += bytes;
            return;
        }
        request += bytes;
        const auto blank = request.indexOf("\r\n\r\n");
        if (blank < 0)
            return;
        received = request.mid(blank + 4);
        request.truncate(blank + 4);
        if (answerRequest)
            respond(s);
    }

    void respond(QTcpSocket* s) {
        if (pieceSize <= 0) {
            s->write(answer + stream);
        } else {
            s->write(answer);
            for (qsizetype at = 0; at < stream.size(); at += pieceSize)
                s->write(stream.mid(at, pieceSize));
        }
        if (closeAfterStream)
            s->disconnectFromHost();
    }

    QSslServer server_;
    QPointer<QSslSocket> client_;
};

// A trade message, padded with spaces to the given length (0: no padding).
inline QByteArray tradeMessage(const QByteArray& price, int size, const QByteArray& side,
                               qsizetype length = 0) {
    QByteArray m = R"({"table":"trade","action":"insert","data":[{"symbol":"XBTUSD","side":")" +
                   side + R"(","size":)" + QByteArray::number(size) + R"(,"price":)" + price + "}]";
    if (length > m.size() + 1)
        m += QByteArray(length - m.size() - 1, ' ');
    return m + "}";
}

} // namespace tw::test
