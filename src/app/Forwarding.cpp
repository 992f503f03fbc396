// SPDX-License-Identifier: GPL-3.0-or-later
#include "Forwarder.h"
#include "ForwardingPage.h"
#include "ForwardingSettings.h"
#include "IniFile.h"
#include "SettingsFile.h"
#include "datamod.h"
#include "unit1.h"

#include <QPushButton>
#include <QStackedWidget>

namespace {

// Without a settings path there is nothing to read, so the result is a default configuration.
tw::forwarding::ForwardingConfig forwardingConfigOf(const tw::SettingsFile& settings) {
    if (settings.path().empty())
        return {};
    return tw::readForwardingConfig(settings.ini());
}

} // namespace

tw::forwarding::SecretStore& TfrmMain::secretStore() {
    return Monitor_->secretStore();
}

void TfrmMain::StartForwarding() {
    Monitor_->startForwarding(Settings_->ini());
}

void TfrmMain::BuildForwardingPage() {
    TestNetwork_ = new QNetworkAccessManager(this);
    // Sends a test message for one destination and reports through answered. A secret typed on the
    // page wins over the stored one, so it can be tried before it is saved.
    auto sendTest = [this](const tw::forwarding::DestinationConfig& destination,
                           const QString& typed, std::function<void(const QString&)> answered) {
        // The delivery settings are read from the settings at the moment of the test, while the
        // destination is the one handed in by the page.
        const auto settings = tw::forwarding::deliverySettingsFor(forwardingConfigOf(*Settings_));
        // Settings, destination and answered are captured by value because the secret store may
        // call back after sendTest has returned.
        const auto send = [this, settings, destination, answered](const QString& secret) {
            tw::forwarding::sendTestMessage(*TestNetwork_, settings, destination, secret, this,
                                            answered);
        };
        if (!typed.isEmpty())
            send(typed);
        else
            secretStore().read(destination.id,
                               [send, answered](const tw::forwarding::SecretRead& stored) {
                                   // A successful read that finds no secret still sends, with an
                                   // empty one; only a failed read stops the test and reports the
                                   // problem.
                                   if (stored.ok())
                                       send(stored.secret.value_or(QString()));
                                   else
                                       answered(u"Not sent: " % stored.problem);
                               });
    };
    TabForwarding = new tw::ForwardingPage(std::move(sendTest));
    MainPageControl->addWidget(TabForwarding);

    btnForwarding = new QPushButton(QStringLiteral("Forwarding…"));
    btnForwarding->setObjectName(QStringLiteral("btnForwarding"));
    btnForwarding->setFixedHeight(30);
    connect(btnForwarding, &QPushButton::clicked, this,
            [this] { btnForwardingClick(btnForwarding); });
    connect(TabForwarding->saveButton(), &QPushButton::clicked, this,
            [this] { btnForwardingSaveClick(TabForwarding->saveButton()); });
    connect(TabForwarding->backButton(), &QPushButton::clicked, this,
            [this] { MainPageControl->setCurrentWidget(TabSheet4); });
}

void TfrmMain::btnForwardingClick(QObject*) {
    // The page is filled from the settings on each opening, so edits left unsaved on an earlier
    // visit are replaced.
    TabForwarding->setDestinations(forwardingConfigOf(*Settings_).destinations);
    MainPageControl->setCurrentWidget(TabForwarding);
}

void TfrmMain::btnForwardingSaveClick(QObject*) {
    // The settings are written before any secret is touched. If that fails, the method returns
    // with the page still open and the secret store unchanged, so destinations still in the file
    // keep their secrets.
    if (const auto failure = Settings_->write([this](tw::IniFile& ini) {
            tw::writeForwardingDestinations(ini, TabForwarding->destinations());
        })) {
        ReportSettingsWrite(failure);
        return;
    }
    for (const QString& id : TabForwarding->removedIds())
        secretStore().remove(id);
    // The destinations start again once every new secret is stored.
    const QMap<QString, QString> secrets = TabForwarding->typedSecrets();
    // Shared by the callbacks, which may run after this method has returned. With two typed
    // secrets it goes 2, 1, 0 and the second answer restarts forwarding. An answer with an error
    // counts down too, so one failed secret does not hold back the restart.
    auto waiting = std::make_shared<qsizetype>(secrets.size());
    // The window may be gone by the time the store answers; the QPointer then reads as null and
    // the callback does nothing.
    QPointer<TfrmMain> window = this;
    const auto stored = [window, waiting](const QString& error) {
        if (!window)
            return;
        if (!error.isEmpty())
            window->AddEventRowNow({QStringLiteral("Forwarding secret not stored: ") + error});
        if (--*waiting == 0)
            window->StartForwarding();
    };
    for (auto it = secrets.cbegin(); it != secrets.cend(); ++it)
        secretStore().write(it.key(), it.value(), stored);
    // With no secrets typed no callback will run, so the restart has to happen here.
    if (secrets.isEmpty())
        StartForwarding();
    MainPageControl->setCurrentWidget(TabSheet4);
}
