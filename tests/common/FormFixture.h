// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A main window built the way main() builds it, inside a temporary working
// directory, with the recording platform and a stream pointed at a closed
// loopback port (so autoconnect never leaves the machine).

#include "AppConfig.h"
#include "FormControl.h"
#include "LoopbackPort.h"
#include "RecordingPlatform.h"
#include "datamod.h"
#include "unit1.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

namespace tw::test {

struct FormOptions {
    QByteArray iniText;        // written to whales.ini first unless empty
    bool createIni = false;    // write the file even when iniText is empty
    bool listenerDown = false; // SocketServerDown reported to the window
    bool withDataModule = true;
    QStringList filesInWorkingDir; // e.g. "credits.txt"
    // A real listener with these settings; the window then sees its true state.
    std::optional<ListenerConfig> listener;
    // The settings file named by --config instead of whales.ini in the working dir.
    std::filesystem::path settingsPath;
    // What the first paint starts (the socket, autoconnect) starts at once.
    bool startAsPainted = true;
    // Why the desktop cannot play sounds at start; empty: it can.
    QString soundProblem;
    // Last word on the configuration (history store, replay file ...).
    std::function<void(AppConfig&)> configure;
};

class FormFixture {
public:
    explicit FormFixture(const FormOptions& options = {}) {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        oldCwd_ = QDir::currentPath();
        QDir::setCurrent(dir.path());
        for (const QString& name : options.filesInWorkingDir) {
            QFile f(dir.filePath(name));
            f.open(QIODevice::WriteOnly);
        }
        config.settingsPath =
            options.settingsPath.empty()
                ? std::filesystem::path(dir.filePath(QStringLiteral("whales.ini")).toStdString())
                : options.settingsPath;
        config.stream.host = QStringLiteral("127.0.0.1");
        config.stream.port = closedLoopbackPort();
        config.listener.address = QStringLiteral("127.0.0.1");
        config.listener.port = 0;
        if (options.listener)
            config.listener = *options.listener;
        if (!options.iniText.isEmpty() || options.createIni) {
            QFile ini(dir.filePath(QStringLiteral("whales.ini")));
            ini.open(QIODevice::WriteOnly);
            ini.write(options.iniText);
        }
        if (options.configure)
            options.configure(config);
        platform.soundProblem = options.soundProblem;
        if (options.withDataModule) {
            data = std::make_unique<TDataFunctions>(platform, config.listener);
            if (!options.listener)
                data->SocketServerDown = options.listenerDown;
        }
        form = std::make_unique<TfrmMain>(platform, data.get(), config);
        if (data)
            data->MainWindow = form.get();
        // The window is not shown: what follows its first paint starts here.
        if (options.startAsPainted)
            form->StartAfterFirstPaint();
    }
    ~FormFixture() {
        form.reset();
        data.reset();
        QDir::setCurrent(oldCwd_);
    }
    FormFixture(const FormFixture&) = delete;
    FormFixture& operator=(const FormFixture&) = delete;

    TfrmMain& operator*() const { return *form; }
    TfrmMain* operator->() const { return form.get(); }
    // A control of the window by its object name (see FormControl.h).
    template <class T> T* control(const char* name) const {
        return tw::test::control<T>(*form, name);
    }
    QString settingsPath() const { return dir.filePath(QStringLiteral("whales.ini")); }

    QTemporaryDir dir;
    RecordingPlatform platform;
    AppConfig config;
    std::unique_ptr<TDataFunctions> data;
    std::unique_ptr<TfrmMain> form;

private:
    QString oldCwd_;
};

} // namespace tw::test
