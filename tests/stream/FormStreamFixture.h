// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A main window whose stream points where the test says, in a temporary
// working directory, with the recording platform and autoconnect off.

#include "AppConfig.h"
#include "FormControl.h"
#include "RecordingPlatform.h"
#include "StreamConnection.h"
#include "unit1.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace tw::test {

class FormStreamFixture {
public:
    explicit FormStreamFixture(const StreamConfig& stream,
                               const QByteArray& iniText = "[default]\nautoconnect=0\n",
                               const std::function<void(AppConfig&)>& configure = {}) {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        oldCwd_ = QDir::currentPath();
        QDir::setCurrent(dir.path());
        config.settingsPath = dir.filePath(QStringLiteral("whales.ini")).toStdString();
        config.stream = stream;
        config.listener.address = QStringLiteral("127.0.0.1");
        config.listener.port = 0;
        QFile ini(dir.filePath(QStringLiteral("whales.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write(iniText);
        ini.close();
        if (configure)
            configure(config);
        form = std::make_unique<TfrmMain>(platform, nullptr, config);
        // The window is not shown: what follows its first paint starts here.
        form->StartAfterFirstPaint();
    }
    ~FormStreamFixture() {
        form.reset();
        QDir::setCurrent(oldCwd_);
    }
    FormStreamFixture(const FormStreamFixture&) = delete;
    FormStreamFixture& operator=(const FormStreamFixture&) = delete;

    TfrmMain& operator*() const { return *form; }
    TfrmMain* operator->() const { return form.get(); }
    // A control of the window by its object name (see FormControl.h).
    template <class T> T* control(const char* name) const {
        return tw::test::control<T>(*form, name);
    }
    StreamSession& session() const { return *form->streamSession(); }

    int disconnectedRows() const;
    // Empty both when the file is missing and when it has no text; hasLastException() tells the
    // two apart.
    QByteArray lastException() const {
        QFile f(dir.filePath(QStringLiteral("LastException.txt")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool hasLastException() const {
        return QFile::exists(dir.filePath(QStringLiteral("LastException.txt")));
    }
    // As if the upgrade answer had just been seen, without a socket.
    void startReading() const {
        form->CanReceiveJson = true;
        session().setReading(true);
        session().setFraming(true);
    }

    QTemporaryDir dir;
    RecordingPlatform platform;
    AppConfig config;
    std::unique_ptr<TfrmMain> form;

private:
    QString oldCwd_;
};

} // namespace tw::test

#include "EventListModel.h"

// Defined below the class because it needs EventListModel.h, and inline because several test files
// may include this header.
inline int tw::test::FormStreamFixture::disconnectedRows() const {
    int count = 0;
    for (int i = 0; i < form->eventList().rowCount(); ++i)
        if (form->eventList().row(i).caption == QStringLiteral("Disconnected..."))
            ++count;
    return count;
}
