// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One long signal to a listener on loopback, as a raw client sends it.

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace tw::test {

// The status line of the answer ("HTTP/1.1 200 OK"); `extraMembers` go into
// the JSON object after "message".
inline QByteArray signalAnswer(quint16 port, const QByteArray& extraMembers) {
    constexpr int Timeout = 10000;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(Timeout))
        return "no connection";
    socket.write(R"(POST {"signal": "long", "message": "pump")" + extraMembers + "}\r\n");
    QByteArray answer;
    while (!answer.contains("\r\n") &&
           QTest::qWaitFor([&] { return socket.bytesAvailable() > 0; }, Timeout))
        answer += socket.readAll();
    return answer.left(answer.indexOf("\r\n"));
}

} // namespace tw::test
