// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The "Forwarding" page of the preferences: the destinations, each with its
// service, address, secret and filters, and "Send test". Secrets are typed
// in and never shown again: an empty secret field keeps the stored one.

#include "DestinationConfig.h"

#include <QMap>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace tw {

class ForwardingPage final : public QWidget {
public:
    // Sends one test message to the destination as entered; secret empty:
    // the stored one. answered shows on the page.
    using SendTest =
        std::function<void(const forwarding::DestinationConfig& config, const QString& secret,
                           std::function<void(const QString&)> answered)>;

    explicit ForwardingPage(SendTest sender, QWidget* parent = nullptr);

    void setDestinations(const QList<forwarding::DestinationConfig>& destinations);
    QList<forwarding::DestinationConfig> destinations();
    // Secrets typed in since setDestinations, by destination id.
    QMap<QString, QString> typedSecrets();
    // Ids given by setDestinations that are no longer there.
    QStringList removedIds();

    QPushButton* saveButton() const { return save_; }
    QPushButton* backButton() const { return back_; }

private:
    void addDestination();
    void removeDestination();
    void show(int row);
    void keepForm();
    void serviceChanged();
    void sendTest();
    QString rowCaption(const forwarding::DestinationConfig& d) const;

    SendTest sendTest_;
    QList<forwarding::DestinationConfig> entries_;
    QMap<QString, QString> secrets_;
    QStringList loadedIds_;
    int shown_ = -1;

    QListWidget* list_;
    QPushButton* add_;
    QPushButton* remove_;
    QComboBox* service_;
    QLabel* addressLabel_;
    QLineEdit* address_;
    QLineEdit* chat_;
    QLineEdit* topic_;
    QLabel* secretLabel_;
    QLineEdit* secret_;
    QSpinBox* level_;
    QCheckBox* summaries_;
    QCheckBox* signals_;
    QCheckBox* liquidations_;
    QSpinBox* liquidationUsd_;
    QPushButton* test_;
    QLabel* answer_;
    QPushButton* save_;
    QPushButton* back_;
};

} // namespace tw
