// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForwardingPage.h"

#include "ForwardingSettings.h"
#include "ServiceTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

namespace tw {

namespace {

using forwarding::Service;

template <typename W> W* named(W* widget, const char* name, const QString& accessibleName) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAccessibleName(accessibleName);
    return widget;
}

QString secretCaption(Service service) {
    switch (service) {
    case Service::Telegram:
        return QStringLiteral("Bot token");
    case Service::Discord:
    case Service::Webhook:
        return QStringLiteral("Webhook URL");
    case Service::Ntfy:
        return QStringLiteral("Access token (optional)");
    }
    return {};
}

} // namespace

// The form edits one destination at a time and shown_ says which: a list change leads to show(),
// which stores the old row through keepForm() before it fills in the new one. Text edits are
// connected to nothing; they stay in the widgets until keepForm() collects them. sender is called
// without a check for an empty function, so it must be callable.
ForwardingPage::ForwardingPage(SendTest sender, QWidget* parent)
    : QWidget(parent), sendTest_(std::move(sender)) {
    setObjectName(QStringLiteral("TabForwarding"));
    setWindowTitle(QStringLiteral("Forwarding"));
    setAccessibleName(QStringLiteral("Forwarding"));

    list_ = named(new QListWidget(this), "LstForwarding", QStringLiteral("Destinations"));
    add_ = named(new QPushButton(QStringLiteral("Add"), this), "btnForwardingAdd",
                 QStringLiteral("Add"));
    remove_ = named(new QPushButton(QStringLiteral("Remove"), this), "btnForwardingRemove",
                    QStringLiteral("Remove"));
    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(new QLabel(QStringLiteral("Destinations"), this));
    listColumn->addWidget(list_, 1);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(add_);
    listButtons->addWidget(remove_);
    listColumn->addLayout(listButtons);

    service_ = named(new QComboBox(this), "cmbForwardingService", QStringLiteral("Service"));
    // The enum value travels as item data: show() finds it with findData() and keepForm() casts it
    // back, so the order of this list can change without touching stored destinations.
    for (const Service s : {Service::Telegram, Service::Discord, Service::Ntfy, Service::Webhook})
        service_->addItem(QString::fromLatin1(forwarding::traitsOf(s).name), int(s));
    addressLabel_ = new QLabel(QStringLiteral("API address"), this);
    address_ = named(new QLineEdit(this), "txtForwardingAddress", QStringLiteral("Address"));
    chat_ = named(new QLineEdit(this), "txtForwardingChat", QStringLiteral("Chat id"));
    topic_ = named(new QLineEdit(this), "txtForwardingTopic", QStringLiteral("Topic"));
    secretLabel_ = new QLabel(this);
    secret_ = named(new QLineEdit(this), "txtForwardingSecret", QStringLiteral("Secret"));
    secret_->setEchoMode(QLineEdit::Password);
    level_ =
        named(new QSpinBox(this), "spnForwardingLevel", QStringLiteral("Whale orders from level"));
    // The special text stands in for the lowest value: level 0 reads as "none", 1 to 5 as numbers.
    level_->setRange(0, 5);
    level_->setSpecialValueText(QStringLiteral("none"));
    summaries_ = named(new QCheckBox(QStringLiteral("Whale-window summaries"), this),
                       "chkForwardingSummaries", QStringLiteral("Whale-window summaries"));
    signals_ = named(new QCheckBox(QStringLiteral("TradingView signals"), this),
                     "chkForwardingSignals", QStringLiteral("TradingView signals"));
    liquidations_ = named(new QCheckBox(QStringLiteral("Liquidations from USD"), this),
                          "chkForwardingLiquidations", QStringLiteral("Liquidations"));
    liquidationUsd_ = named(new QSpinBox(this), "spnForwardingLiquidationUsd",
                            QStringLiteral("Liquidations from USD"));
    liquidationUsd_->setRange(0, 2000000000);
    liquidationUsd_->setSingleStep(100000);
    liquidationUsd_->setGroupSeparatorShown(true);
    test_ = named(new QPushButton(QStringLiteral("Send test"), this), "btnSendTest",
                  QStringLiteral("Send test"));
    answer_ = named(new QLabel(this), "txtSendTestAnswer", QStringLiteral("Test answer"));
    answer_->setWordWrap(true);
    answer_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Service"), service_);
    form->addRow(addressLabel_, address_);
    form->addRow(QStringLiteral("Chat id"), chat_);
    form->addRow(QStringLiteral("Topic"), topic_);
    form->addRow(secretLabel_, secret_);
    form->addRow(QStringLiteral("Whale orders from level"), level_);
    form->addRow(summaries_);
    form->addRow(signals_);
    auto* liquidationRow = new QHBoxLayout;
    liquidationRow->addWidget(liquidations_);
    liquidationRow->addWidget(liquidationUsd_, 1);
    form->addRow(liquidationRow);
    auto* testRow = new QHBoxLayout;
    testRow->addWidget(test_);
    testRow->addWidget(answer_, 1);
    form->addRow(testRow);

    auto* columns = new QHBoxLayout;
    columns->addLayout(listColumn, 1);
    columns->addLayout(form, 2);

    save_ = named(new QPushButton(QStringLiteral("Save && Go Back"), this), "btnForwardingSave",
                  QStringLiteral("Save and go back"));
    back_ = named(new QPushButton(QStringLiteral("Cancel"), this), "btnForwardingCancel",
                  QStringLiteral("Cancel"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(back_);
    bottom->addWidget(save_);

    auto* page = new QVBoxLayout(this);
    page->addLayout(columns, 1);
    page->addLayout(bottom);

    // Connected only once the widgets exist: filling the empty combo box above already changes its
    // current index, and serviceChanged() uses labels and fields that are created after it.
    connect(add_, &QPushButton::clicked, this, [this] { addDestination(); });
    connect(remove_, &QPushButton::clicked, this, [this] { removeDestination(); });
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { show(row); });
    connect(service_, &QComboBox::currentIndexChanged, this, [this] { serviceChanged(); });
    connect(test_, &QPushButton::clicked, this, [this] { sendTest(); });
    show(-1);
}

// Starts a new round of editing: secrets typed earlier are dropped, and loadedIds_ keeps the ids
// as given, for removedIds() to compare with and for show() to tell a loaded destination from a
// new one.
void ForwardingPage::setDestinations(const QList<forwarding::DestinationConfig>& destinations) {
    entries_ = destinations;
    secrets_.clear();
    loadedIds_.clear();
    for (const auto& d : destinations)
        loadedIds_ << d.id;
    // Clearing the list can change its current row and so call show(), which first keeps the form.
    // With the old row still set, the old form would be written over the entry of the same number
    // in the new list.
    shown_ = -1;
    list_->clear();
    for (const auto& d : entries_)
        list_->addItem(rowCaption(d));
    // When row 0 becomes current, the signal already fills the form. An empty list stays at -1 and
    // may send no signal, so the direct call below makes sure the form is disabled.
    list_->setCurrentRow(entries_.isEmpty() ? -1 : 0);
    show(list_->currentRow());
    answer_->clear();
}

// Not const: edits still in the widgets must reach entries_ first, or the row on screen would be
// returned as it was before them.
QList<forwarding::DestinationConfig> ForwardingPage::destinations() {
    keepForm();
    return entries_;
}

QMap<QString, QString> ForwardingPage::typedSecrets() {
    keepForm();
    return secrets_;
}

// A destination added and removed again in between is not reported, since its id was never loaded.
// With a and b loaded, b removed and c added, the result is b alone.
QStringList ForwardingPage::removedIds() {
    QStringList removed;
    for (const QString& id : loadedIds_)
        if (std::none_of(entries_.begin(), entries_.end(),
                         [&](const auto& d) { return d.id == id; }))
            removed << id;
    return removed;
}

void ForwardingPage::addDestination() {
    keepForm();
    forwarding::DestinationConfig d;
    // A removed destination's name stays taken until its secret is gone.
    QStringList used = loadedIds_;
    for (const auto& e : entries_)
        used << e.id;
    d.id = newDestinationId(used);
    // The entry goes in before its row is selected: show() checks the row against entries_ and
    // would take one past the end as no selection.
    entries_ << d;
    list_->addItem(rowCaption(d));
    list_->setCurrentRow(int(entries_.size()) - 1);
}

void ForwardingPage::removeDestination() {
    const int row = list_->currentRow();
    if (row < 0 || row >= entries_.size())
        return;
    shown_ = -1; // the form belongs to the row that goes
    secrets_.remove(entries_[row].id);
    entries_.removeAt(row);
    // takeItem() hands the item over, so it is deleted here. Taking it can move the current row
    // and call show() on the way; the call below repeats that with the row that finally holds.
    delete list_->takeItem(row);
    show(list_->currentRow());
}

// The order matters: keep the old form, move shown_, then fill. A row outside entries_, such as
// -1, or 2 with two entries, becomes -1 and leaves the form disabled.
void ForwardingPage::show(int row) {
    keepForm();
    shown_ = row >= 0 && row < entries_.size() ? row : -1;
    const bool any = shown_ >= 0;
    for (QWidget* w : std::initializer_list<QWidget*>{service_, address_, chat_, topic_, secret_,
                                                      level_, summaries_, signals_, liquidations_,
                                                      liquidationUsd_, test_, remove_})
        w->setEnabled(any);
    answer_->clear();
    if (!any)
        return;
    const forwarding::DestinationConfig& d = entries_[shown_];
    // d refers into entries_, and setCurrentIndex() may run serviceChanged(), which ends in
    // keepForm(). With the row still set, that would copy the previous row's address and chat id
    // into d before they are read from it.
    const int keep = shown_;
    shown_ = -1; // filling the form is not an edit
    service_->setCurrentIndex(service_->findData(int(d.service)));
    address_->setText(d.baseUrl);
    chat_->setText(d.chatId);
    topic_->setText(d.topic);
    secret_->setText(secrets_.value(d.id));
    secret_->setPlaceholderText(
        loadedIds_.contains(d.id) ? QStringLiteral("stored; type to replace") : QString());
    level_->setValue(d.filter.minLevel);
    summaries_->setChecked(d.filter.summaries);
    signals_->setChecked(d.filter.tradingSignals);
    liquidations_->setChecked(d.filter.liquidations);
    // Capped as a double before the conversion, at the spin box's own upper limit: 5e9 does not
    // fit a 32-bit int and is shown as 2,000,000,000.
    liquidationUsd_->setValue(int(std::min(d.filter.liquidationMinUsd, 2e9)));
    shown_ = keep;
    // Called directly because an unchanged service sends no signal. With shown_ restored, it also
    // disables the fields this service does not use, which the loop above had enabled.
    serviceChanged();
}

// Collects the form into the entry it was filled from. At -1 it does nothing, and
// setDestinations(), removeDestination() and show() rely on that while the form and the list do
// not match.
void ForwardingPage::keepForm() {
    if (shown_ < 0 || shown_ >= entries_.size())
        return;
    forwarding::DestinationConfig& d = entries_[shown_];
    d.service = Service(service_->currentData().toInt());
    d.baseUrl = address_->text().trimmed();
    d.chatId = chat_->text().trimmed();
    d.topic = topic_->text().trimmed();
    d.filter.minLevel = level_->value();
    d.filter.summaries = summaries_->isChecked();
    d.filter.tradingSignals = signals_->isChecked();
    d.filter.liquidations = liquidations_->isChecked();
    d.filter.liquidationMinUsd = liquidationUsd_->value();
    // An empty field leaves the map alone, so typedSecrets() has no entry for a destination whose
    // secret was not typed.
    if (!secret_->text().isEmpty())
        secrets_[d.id] = secret_->text().trimmed();
    if (QListWidgetItem* item = list_->item(shown_))
        item->setText(rowCaption(d));
}

void ForwardingPage::serviceChanged() {
    const auto service = Service(service_->currentData().toInt());
    const auto& traits = forwarding::traitsOf(service);
    secretLabel_->setText(secretCaption(service));
    secret_->setAccessibleName(secretCaption(service));
    const bool hasBase = !traits.defaultUrl.empty();
    address_->setEnabled(hasBase && shown_ >= 0);
    address_->setPlaceholderText(QString::fromLatin1(traits.defaultUrl));
    addressLabel_->setText(service == Service::Ntfy ? QStringLiteral("Server")
                                                    : QStringLiteral("API address"));
    chat_->setEnabled(service == Service::Telegram && shown_ >= 0);
    topic_->setEnabled(service == Service::Ntfy && shown_ >= 0);
    // Stores the new service, which also renews the row's caption. While show() fills the form,
    // shown_ is -1 and this does nothing.
    keepForm();
}

void ForwardingPage::sendTest() {
    keepForm();
    if (shown_ < 0)
        return;
    const forwarding::DestinationConfig d = entries_[shown_];
    // Set before the call, since a sender that answers at once would otherwise have its answer
    // overwritten. A later answer is written through this, so the page has to exist until then.
    answer_->setText(QStringLiteral("Sending…"));
    sendTest_(d, secrets_.value(d.id), [this](const QString& answer) { answer_->setText(answer); });
}

// With chat id 42 a Telegram row reads as the service's name followed by 42; without one the name
// stands alone.
QString ForwardingPage::rowCaption(const forwarding::DestinationConfig& d) const {
    const QString name = QString::fromLatin1(forwarding::traitsOf(d.service).name);
    switch (d.service) {
    case Service::Telegram:
        return d.chatId.isEmpty() ? name : name + QStringLiteral(" ") + d.chatId;
    case Service::Ntfy:
        return d.topic.isEmpty() ? name : name + QStringLiteral(" ") + d.topic;
    case Service::Discord:
    case Service::Webhook:
        return name; // the address is the secret
    }
    return name;
}

} // namespace tw
