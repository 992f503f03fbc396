// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// An X server of the test's own with a real window manager on it, so a
// window gets a frame as on a desktop. Started before the application
// object (it must find DISPLAY); ends with the test, even when the test is
// killed.

#include <QByteArray>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

namespace tw::test {

class PrivateDesktop {
public:
    // Xvfb with one screen of `size` device pixels, and openbox on it.
    bool start(QSize size) {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        const int writeEnd = fds[1];
        xvfb_.setChildProcessModifier([writeEnd] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        xvfb_.start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QString::number(writeEnd),
                     QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        ::close(writeEnd);
        QByteArray number;
        char c = 0;
        while (xvfb_.waitForStarted(5000) && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (number.isEmpty())
            return false;
        display_ = ':' + number;
        qputenv("DISPLAY", display_);

        // The window manager's own settings stay in a folder of the test.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display_));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        wm_.setProcessEnvironment(env);
        wm_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        wm_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        wm_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!wm_.waitForStarted(5000))
            return false;
        // openbox owns the screen's window-manager selection once it runs.
        for (int i = 0; i < 100; ++i) {
            QProcess probe;
            probe.setProcessEnvironment(env);
            probe.start(QStringLiteral("xprop"),
                        {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            if (probe.waitForFinished(5000) && probe.readAllStandardOutput().contains("window id"))
                return true;
            ::usleep(50 * 1000);
        }
        return false;
    }

    ~PrivateDesktop() {
        for (QProcess* process : {&wm_, &xvfb_}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

private:
    QTemporaryDir home_;
    QProcess xvfb_;
    QProcess wm_;
    QByteArray display_;
};

} // namespace tw::test
