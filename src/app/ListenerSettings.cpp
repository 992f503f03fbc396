// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListenerSecret.h"
#include "datamod.h"
#include "unit1.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace {

constexpr int GroupGap = 8;
constexpr int GroupHeight = 64;

// Hands the widget back with its own type, so it can be created, named and assigned in one
// expression.
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

void TfrmMain::BuildListenerSettings() {
    // Needs the tab's scroll area with its widget, and the desk's group already in its place, as
    // the position below is worked out from it.
    auto* panel = TabSheet4->findChild<QScrollArea*>()->widget();
    // Below the desk's group, whatever it holds.
    const int groupTop =
        GroupBoxDesk->geometry().y() + GroupBoxDesk->geometry().height() + GroupGap;
    // Makes the panel tall enough to scroll to the group: if the desk's group ends at 400, this
    // one starts at 408 and the panel is at least 408 + 64 + 8 = 480 high.
    panel->setMinimumHeight(groupTop + GroupHeight + GroupGap);
    GroupBoxListener =
        named(new QGroupBox(QStringLiteral("Signal listener"), panel), "GroupBoxListener");
    GroupBoxListener->setGeometry(16, groupTop, 710, GroupHeight);
    auto* row = new QHBoxLayout(GroupBoxListener);
    auto* label = new QLabel(QStringLiteral("Listener secret"), GroupBoxListener);
    // Never filled with the stored secret: typing replaces it.
    txtListenerSecret = named(new QLineEdit(GroupBoxListener), "txtListenerSecret");
    txtListenerSecret->setEchoMode(QLineEdit::Password);
    txtListenerSecret->setAccessibleName(QStringLiteral("Listener secret"));
    label->setBuddy(txtListenerSecret);
    txtListenerSecretState = named(new QLabel(GroupBoxListener), "txtListenerSecretState");
    btnListenerSecretClear =
        named(new QPushButton(QStringLiteral("Clear"), GroupBoxListener), "btnListenerSecretClear");
    connect(btnListenerSecretClear, &QPushButton::clicked, this,
            [this] { btnListenerSecretClearClick(btnListenerSecretClear); });
    row->addWidget(label);
    row->addWidget(txtListenerSecret, 1);
    row->addWidget(txtListenerSecretState);
    row->addWidget(btnListenerSecretClear);
}

// Without DataFunctions_ there is nothing to hand a secret to, so no ListenerSecret is made and
// the label reads "no secret set".
void TfrmMain::StartListenerSecret() {
    if (!DataFunctions_) {
        ShowListenerSecretState();
        return;
    }
    ListenerSecret_ = new tw::ListenerSecret(
        secretStore(), Config_.settingsPath,
        [this](const QString& text) { AddEventRowNow({text}); },
        [this](const QByteArray& secret, bool kept) {
            // Checked again, since this runs when the secret is delivered and not when the
            // callback is made.
            if (DataFunctions_)
                DataFunctions_->setSecret(secret, kept);
            ShowListenerSecretState();
        },
        this);
    ListenerSecret_->start(Config_.listener);
    ShowListenerSecretState();
}

// A pending clear outranks a stored secret: until the save the label reads "cleared when saved"
// and the Clear button is off.
void TfrmMain::ShowListenerSecretState() {
    const bool set = ListenerSecret_ && ListenerSecret_->isSet() && !ListenerSecretCleared_;
    txtListenerSecretState->setText(ListenerSecretCleared_ ? QStringLiteral("cleared when saved")
                                    : set                  ? QStringLiteral("a secret is set")
                                                           : QStringLiteral("no secret set"));
    txtListenerSecret->setPlaceholderText(set ? QStringLiteral("type to change")
                                              : QStringLiteral("type to set"));
    btnListenerSecretClear->setEnabled(ListenerSecret_ && set);
}

// Only marks the secret for clearing; it stays in force until SaveListenerSecret runs.
void TfrmMain::btnListenerSecretClearClick(QObject*) {
    txtListenerSecret->clear();
    ListenerSecretCleared_ = true;
    ShowListenerSecretState();
}

// Text typed after Clear wins, as it is what gets set. An empty field without Clear leaves the
// stored secret alone.
void TfrmMain::SaveListenerSecret() {
    const QString typed = txtListenerSecret->text();
    const bool cleared = ListenerSecretCleared_;
    // Field and flag are reset before set(), so a state shown from its callback no longer says
    // "cleared when saved". Their values were copied above for that reason.
    txtListenerSecret->clear();
    ListenerSecretCleared_ = false;
    if (ListenerSecret_ && (!typed.isEmpty() || cleared))
        ListenerSecret_->set(typed);
    ShowListenerSecretState();
}
