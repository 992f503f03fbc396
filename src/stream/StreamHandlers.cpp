#include "StreamSession.h"
#include "Upgrade.h"
#include "unit1.h"

#include <QPushButton>
#include <QTimer>

namespace {

QString streamUrl(const QString& host, const QString& symbol) {
    return QStringLiteral("wss://") + host + QStringLiteral("/realtime?subscribe=trade:") + symbol;
}

} // namespace

void TfrmMain::btnConnectClick(QObject* Sender) {
    if (ReplayStandsIn())
        return;
    TradeCouple = streamUrl(Config_.stream.host, txtCOuples->currentText());
    txtCOuples->setReadOnly(true);
    if (auto* control = qobject_cast<QWidget*>(Sender))
        control->setEnabled(false);
    CanReceiveJson = false;
    BitmexReconnect->stop();
    Stream_->applyContext();
    TotalPurchaseCounterReset = 0;
    Stream_->setDataHandler(&TfrmMain::HandshakeDataAvailable);
    CanReceiveJson = false;
    Stream_->setAddress(Config_.stream.host, Config_.stream.port);
    Stream_->connectSocket();
}

void TfrmMain::BitmexReconnectTimer(QObject*) {
    if (ReplayStandsIn())
        return;
    TradeCouple = streamUrl(Config_.stream.host, txtCOuples->currentText());
    BitmexReconnect->stop();
    Stream_->applyContext();
    TotalPurchaseCounterReset = 0;
    Stream_->setDataHandler(&TfrmMain::HandshakeDataAvailable);
    CanReceiveJson = false;
    Stream_->setAddress(Config_.stream.host, Config_.stream.port);
    Stream_->connectSocket();
}

void TfrmMain::WebSocketsSessionConnected(QObject*, std::uint16_t) {
    btnConnect->setEnabled(false);
    const auto lines = tw::ws::upgradeRequestLines(
        TradeCouple.toStdString(), Config_.stream.host.toStdString(), Config_.stream.port);
    for (const std::string& line : lines)
        Stream_->writeText(line);
    Stream_->setFraming(true);
}

void TfrmMain::HandshakeDataAvailable(QObject*, std::uint16_t) {
    try {
        const QByteArray chunk = Stream_->receiveText();
        if (Stream_->upgradeAnswerSeen(chunk)) {
            CanReceiveJson = true;
            Stream_->setDataHandler(&TfrmMain::WebSocketsDataAvailable);
        }
    } catch (...) {
        // A chunk the watcher cannot read is dropped.
    }
}

void TfrmMain::WebSocketsSessionClosed(QObject*, std::uint16_t) {
    txtCOuples->setReadOnly(false);
    btnConnect->setEnabled(true);
    CanReceiveJson = false;
    Stream_->setDataHandler(&TfrmMain::HandshakeDataAvailable);
    // A server that refused with Retry-After is given the pause it asked for.
    BitmexReconnect->setInterval(Stream_->retryDelayMs());
    Stream_->setFraming(false);
    BitmexReconnect->start();
    AddEventRow(QStringLiteral("Disconnected..."), {QStringLiteral("..."), QStringLiteral("..."),
                                                    QStringLiteral("..."), QStringLiteral("...")});
}

void TfrmMain::WebSocketsError(QObject*) {
    Platform_.beep();
}

void TfrmMain::WebSocketsException(QObject*, const std::exception&) {
    Platform_.beep();
}
