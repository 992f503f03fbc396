// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A PulseAudio server of a test's own, with one null sink; it ends with the
// test, even when the test is killed.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <csignal>
#include <sys/prctl.h>

namespace tw::test {

using namespace Qt::StringLiterals;

// A daemon started here ends with the test, even when the test is killed.
inline void endWithParent(QProcess& process) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// A PulseAudio server of the test's own with one null sink.
class PulseServer {
public:
    ~PulseServer() { stop(); }
    bool start() {
        socket_ = dir_.filePath(u"native"_s);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, dir_.path());
        env.insert(u"PULSE_RUNTIME_PATH"_s, dir_.filePath(u"runtime"_s));
        env.insert(u"PULSE_STATE_PATH"_s, dir_.filePath(u"state"_s));
        env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
        env.remove(u"DISPLAY"_s);
        daemon_.setProcessEnvironment(env);
        endWithParent(daemon_);
        daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon_.start(u"pulseaudio"_s,
                      {u"-n"_s, u"--daemonize=no"_s, u"--exit-idle-time=-1"_s,
                       u"--use-pid-file=false"_s, u"--disable-shm=true"_s, u"--log-level=error"_s,
                       u"-L"_s, u"module-null-sink sink_name=tw_sink"_s, u"-L"_s,
                       u"module-native-protocol-unix auth-anonymous=1 socket="_s + socket_});
        return daemon_.waitForStarted(5000);
    }
    bool ready() const {
        QProcess ctl;
        ctl.start(u"pactl"_s, {u"--server=unix:"_s + socket_, u"info"_s});
        return ctl.waitForFinished(5000) && ctl.exitStatus() == QProcess::NormalExit &&
               ctl.exitCode() == 0;
    }
    void stop() {
        if (daemon_.state() == QProcess::NotRunning)
            return;
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) {
            daemon_.kill();
            daemon_.waitForFinished(5000);
        }
    }
    QString server() const { return u"unix:"_s + socket_; }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString socket_;
};

} // namespace tw::test
