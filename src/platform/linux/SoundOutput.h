// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMediaDevices>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

namespace tw {

// One audio output as the sound server lists it.
struct AudioOutputInfo {
    QByteArray id;
    bool isDefault = false;
};

// Why sounds cannot be heard, from the outputs the sound server lists and
// whether a server's socket is there; empty when they can.
QString soundOutputProblem(const std::vector<AudioOutputInfo>& outputs, bool serverSocket);

// Watches the desktop's audio outputs and says when sounds cannot play.
class SoundOutput final : public QObject {
    Q_OBJECT
public:
    SoundOutput();
    QString problem() const;
    void setChangeHandler(std::function<void()> handler) { handler_ = std::move(handler); }

private:
    QMediaDevices devices_;
    std::function<void()> handler_;
};

} // namespace tw
