// SPDX-License-Identifier: GPL-3.0-or-later
#include "datamod.h"

#include "JsonBody.h"
#include "JsonReader.h"
#include "SignalSecret.h"
#include "TNewClient.h"
#include "UsageReply.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <QScopeGuard>
#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

// Runs the signal listener: it opens the server socket, decides which connections to keep, and
// turns a finished request into an event row, sound and notification, or into a refusal. A
// connection goes from MyServerIncoming through the allow-list and AdmitClient to
// MyServerClientConnect, which installs the callbacks; the client later calls ClientDataAvailable
// with its request. Clients are children of MyServer, and that child list is what the limits are
// counted from. When a secret is set, RefuseWithoutSecret has to pass before a signal adds a row.
QString memberText(const tw::json::Value& value, std::string_view name) {
    tw::json::TextBuffer buffer;
    const std::string_view text = value.memberText(name, buffer);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// Allowed_ is parsed from Config_ because `config` has been moved from by then; this relies on
// Config_ being declared before Allowed_.
TDataFunctions::TDataFunctions(tw::Platform& platform, tw::ListenerConfig config, QObject* parent)
    : QObject(parent), MyServer(new TSignalServer(this)), Platform_(platform),
      Config_(std::move(config)), Allowed_(tw::listener::AllowList::parse(Config_.allow)) {
    DataModuleCreate(this);
}

TDataFunctions::~TDataFunctions() {
    DataModuleDestroy(this);
    // The clients' handlers point here: end them while this object is whole.
    delete MyServer;
    MyServer = nullptr;
}

void TDataFunctions::DataModuleCreate(QObject*) {
    // Whatever throws in the block below ends at its catch, so a bad address or a port already
    // taken leaves a constructed object with SocketServerDown set instead of failing the
    // constructor.
    SocketServerDown = false;
    try {
        MyHostName = QHostInfo::localHostName().toUtf8();
        platform().debugOutput(QStringLiteral("I am \"%1\"").arg(QString::fromUtf8(MyHostName)));
        QString addresses;
        for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol)
                addresses += address.toString() + QStringLiteral("\r\n");
        }
        platform().debugOutput(QStringLiteral("IP: %1").arg(addresses));
        for (const QString& entry : Allowed_.rejectedEntries())
            platform().debugOutput(
                QStringLiteral("Listener allow-list: ignored \"%1\"").arg(entry));

        const QHostAddress address(Config_.address);
        if (address.isNull())
            throw std::invalid_argument("listener address");
        auto* server = static_cast<TSignalServer*>(MyServer);
        server->OnIncoming = [this](qintptr socket) { MyServerIncoming(socket); };
        server->setListenBacklogSize(ListenBacklog);
        if (!server->listen(address, Config_.port))
            throw std::runtime_error(server->errorString().toStdString());
    } catch (...) {
        SocketServerDown = true;
    }
}

void TDataFunctions::DataModuleDestroy(QObject*) {}

int TDataFunctions::clientCount() const {
    int count = 0;
    for (const TNewClient* client :
         MyServer->findChildren<TNewClient*>(Qt::FindDirectChildrenOnly)) {
        // A releasing client stays a child until its deferred deletion runs, so it has to be left
        // out here.
        if (!client->Releasing())
            ++count;
    }
    return count;
}

void TDataFunctions::MyServerIncoming(qintptr SocketDescriptor) {
    // Being a child of MyServer is what makes the client visible to clientCount and AdmitClient,
    // and what ends it together with the server.
    auto* Client = new TNewClient(MyServer);
    if (!Client->setSocketDescriptor(SocketDescriptor)) {
        Client->Drop();
        return;
    }
    if (!Allowed_.allows(Client->peerAddress())) {
        platform().debugOutput(QStringLiteral("Signal listener: refused %1, not in the allow-list")
                                   .arg(Client->peerAddress().toString()));
        Client->Drop();
        return;
    }
    if (!AdmitClient(Client)) {
        Client->Drop();
        return;
    }
    try {
        MyServerClientConnect(MyServer, Client, 0);
    } catch (const std::exception& e) {
        bool CanClose = false;
        MyServerBgException(MyServer, e, CanClose);
        if (CanClose)
            MyServer->close();
    }
}

bool TDataFunctions::AdmitClient(TNewClient* Client) {
    QList<TNewClient*> served;
    int fromSender = 0;
    for (TNewClient* other : MyServer->findChildren<TNewClient*>(Qt::FindDirectChildrenOnly)) {
        if (other == Client || other->Releasing())
            continue;
        served << other;
        // An IPv4 peer can also appear in its IPv4-mapped IPv6 form; the conversion counts both
        // forms as one sender.
        if (other->peerAddress().isEqual(Client->peerAddress(),
                                         QHostAddress::ConvertV4MappedToIPv4))
            ++fromSender;
    }
    const QString sender = Client->peerAddress().toString();
    // The limit per sender is tested before the total, so a sender already at its own limit cannot
    // push out somebody else's connection.
    if (fromSender >= MaxClientsPerSender) {
        platform().debugOutput(
            QStringLiteral("Signal listener: closed a connection from %1, which holds %2 already")
                .arg(sender)
                .arg(fromSender));
        return false;
    }
    if (served.size() < MaxClients)
        return true;
    // Silent clients go first, then the one whose last byte is oldest.
    TNewClient* idlest = *std::min_element(served.cbegin(), served.cend(),
                                           [](const TNewClient* a, const TNewClient* b) {
                                               // False sorts before true, so !Silent() puts silent
                                               // clients in front; within each group the smaller,
                                               // older time point wins. A client silent for 1 s
                                               // thus goes before one that last sent something 20 s
                                               // ago.
                                               return std::pair(!a->Silent(), a->LastHeard()) <
                                                      std::pair(!b->Silent(), b->LastHeard());
                                           });
    platform().debugOutput(
        QStringLiteral("Signal listener: all %1 connections taken; closed the idlest, from %2, "
                       "for one from %3")
            .arg(MaxClients)
            .arg(idlest->peerAddress().toString(), sender));
    // Drop marks the client as releasing at once, so the number served is still MaxClients after
    // the newcomer is let in.
    idlest->Drop();
    return true;
}

void TDataFunctions::MyServerClientConnect(QObject*, TNewClient* Client, std::uint16_t) {
    // The handlers are installed before SetLineMode switches reading on: a request that completes
    // without OnDataAvailable is marked delivered and never handled.
    Client->OnDataAvailable = [this](QObject* Sender, std::uint16_t ErrCode) {
        ClientDataAvailable(Sender, ErrCode);
    };
    Client->OnBgException = [this](QObject* Sender, const std::exception& E, bool& CanClose) {
        ClientBgException(Sender, E, CanClose);
    };
    Client->OnLineTooLong = [this](QObject* Sender) {
        const auto* client = qobject_cast<TNewClient*>(Sender);
        platform().debugOutput(
            QStringLiteral("Signal listener: closed %1, line longer than %2 bytes")
                .arg(client ? client->peerAddress().toString() : QString())
                .arg(tw::listener::MaxLineBytes));
    };
    // With a secret, a secret in an HTTP request line would reach proxies'
    // logs: only a body can carry one there.
    Client->SetLineMode(QByteArrayLiteral("\r\n"), true,
                        Guarded() ? tw::listener::LineSignals::NotFromHttpRequestLines
                                  : tw::listener::LineSignals::Read);
    Client->ConnectTime = tw::Now();
    // With a secret the answer waits for the request: it may be a 403. An
    // HTTP request is answered once it is read: it may be unreadable.
    if (!Guarded())
        Client->GreetTypedClients([this](TNewClient* client) { SendUsagePage(client); });
}

void TDataFunctions::setSecret(const QByteArray& secret, bool kept) {
    // The secret is compared when a request completes, so a connection that is already open is
    // checked against the new value. Its line mode stays as MyServerClientConnect chose it.
    Config_.secret = secret;
    Config_.secretKept = kept;
}

void TDataFunctions::SendUsagePage(TNewClient* Client) {
    const QByteArrayList header =
        tw::listener::usageReplyHeaderLines(QDateTime::currentDateTimeUtc());
    for (const QByteArray& line : header)
        SendReplyLine(Client, line);
    SendReplyLine(Client, {});
    for (const QByteArray& line : tw::listener::usagePageLines())
        SendReplyLine(Client, line);
    Client->write(QByteArrayLiteral("\r\n\r\n"));
}

// Returns true when the request must go no further, even if the peer has already gone and no 403
// can be written. A null Signal means that no secret could be read, so with a secret set it is
// refused every time.
bool TDataFunctions::RefuseWithoutSecret(TNewClient* Client, const tw::json::Value* Signal) {
    if (!Guarded())
        return false;
    if (Signal) {
        tw::json::TextBuffer buffer;
        const std::string_view given = Signal->memberText("secret", buffer);
        if (tw::listener::secretMatches(
                QByteArrayView(given.data(), static_cast<qsizetype>(given.size())), Config_.secret))
            return false;
    }
    platform().debugOutput(
        QStringLiteral("Signal listener: refused a signal from %1 without the listener's secret")
            .arg(Client->peerAddress().toString()));
    if (Client->state() == QAbstractSocket::ConnectedState)
        Client->write(tw::listener::forbiddenReply(QDateTime::currentDateTimeUtc()));
    return true;
}

void TDataFunctions::ClientDataAvailable(QObject* Sender, std::uint16_t) {
    auto* Client = qobject_cast<TNewClient*>(Sender);
    if (!Client)
        return;
    // Taking the request empties the client's reader, so this is the only copy. It and `refused`
    // are declared before the closing guard, which is therefore destroyed first and can still read
    // both by reference.
    const tw::listener::SignalRequest request = Client->ReceiveRequest();
    // Every request ends the same way, also when a step below throws: the
    // usage page unless it went out on connect, and the thanks; a refused
    // one ends with its error status alone.
    bool refused = false;
    const auto closing = qScopeGuard([this, Client, &refused, &request] {
        if (!refused) {
            if (!Client->Greeted())
                SendUsagePage(Client);
            SendReplyLine(Client, QByteArrayLiteral("<br>Thank you<br>"));
        }
        // A refused body may still be on its way.
        Client->ShutdownAndRelease(request.status != 0);
    });

    if (!request.bodyUnread.isEmpty())
        platform().debugOutput(
            QStringLiteral("Signal listener: the body from %1 was not read (%2)")
                .arg(Client->peerAddress().toString(), QString::fromLatin1(request.bodyUnread)));
    // The sender learns that its signal was not read, unless the usage page
    // already answered it (a request that came after the greeting).
    if (request.status != 0 && !Client->Greeted()) {
        refused = true;
        if (Client->state() == QAbstractSocket::ConnectedState)
            Client->write(
                tw::listener::statusReply(request.status, QDateTime::currentDateTimeUtc()));
        return;
    }
    // A body that is set but empty still wins over the line, so a POST whose body could not be
    // read never falls back to JSON in its request line. A request without a body is read from its
    // line.
    const QByteArray cut =
        request.body ? tw::listener::cutJsonObject(*request.body) : ExtractJsonBody(request.line);
    if (cut.isEmpty()) {
        // A signal in an HTTP request line carries no secret that counts.
        if (request.http && !ExtractJsonBody(request.line).isEmpty())
            refused = RefuseWithoutSecret(Client, nullptr);
        // With `refused` still false this is a normal end: the guard sends the usage page, if it
        // has not gone out yet, and the thanks.
        return;
    }
    try {
        tw::json::Document json;
        const tw::json::Value value =
            json.parse(std::string_view(cut.constData(), static_cast<std::size_t>(cut.size())));
        // The assignment is intended: the guard reads `refused` after this return, and true keeps
        // the usage page from following the 403.
        if ((refused = RefuseWithoutSecret(Client, &value)))
            return;
        // The match is exact, so `Short` or an unknown word adds no row, yet the sender still gets
        // the usual reply.
        if (memberText(value, "signal") == u"short") {
            const QString message = memberText(value, "message");
            AddSignalRow(message, false, false);
            // AddSignalRow has run whatever the snooze state; here only the notification depends
            // on it. With no MainWindow the notification is shown although no row was added.
            if (!MainWindow || MainWindow->deskAllowsNotifications())
                platform().showNotification(QStringLiteral("TradingView Signal"), message, 10);
        }
        if (memberText(value, "signal") == u"long") {
            const QString message = memberText(value, "message");
            AddSignalRow(message, true, false);
            if (!MainWindow || MainWindow->deskAllowsNotifications())
                platform().showNotification(QStringLiteral("TradingView Signal"), message, 10);
        }
    } catch (...) {
        // Unreadable JSON carries no secret that could be checked.
        if ((refused = RefuseWithoutSecret(Client, nullptr)))
            return;
        // Reached only when no secret is set, since a null signal is refused otherwise; the row
        // shows the JSON text as it came.
        AddSignalRow(QString::fromUtf8(cut), false, true);
    }
}

QByteArray TDataFunctions::ExtractJsonBody(const QByteArray& Line) const {
    return tw::listener::extractJsonBody(Line);
}

void TDataFunctions::AddSignalRow(const QString& Text, bool Long, bool Error) {
    // Without a window the call to Alerts below is skipped too, not just the row.
    if (!MainWindow)
        return;
    const QString source = QStringLiteral("TRADINGVIEW");
    if (Error) {
        MainWindow->AddEventRowNow(
            {source, QStringLiteral("Error reading"), QStringLiteral("signal"), Text});
        return;
    }
    // The finished row has four columns like the error row, for example TRADINGVIEW, SIGNAL, LONG
    // and the message.
    QStringList subItems{source, QStringLiteral("SIGNAL")};
    if (Long) {
        subItems << QStringLiteral("LONG");
        if (MainWindow->signalAlertWanted(true))
            MainWindow->playTradingViewAlert(QStringLiteral("long.wav"), true, Text);
    } else {
        subItems << QStringLiteral("SHORT");
        if (MainWindow->signalAlertWanted(false))
            MainWindow->playTradingViewAlert(QStringLiteral("short.wav"), true, Text);
    }
    subItems << Text;
    MainWindow->AddEventRowNow(subItems);
    if (Alerts)
        Alerts->alertEvent({tw::AlertKind::Signal, QDateTime::currentDateTimeUtc(), QString(),
                            Long ? QStringLiteral("Long") : QStringLiteral("Short"), 0, 0,
                            QString(), Text});
}

void TDataFunctions::SendReplyLine(TNewClient* Client, const QByteArray& Text) {
    // A client that has closed its end gets nothing.
    if (Client->state() == QAbstractSocket::ConnectedState)
        Client->write(Text + "\r\n");
}

void TDataFunctions::MyServerBgException(QObject*, const std::exception&, bool& CanClose) {
    // One client's failed setup must not stop the listener: false keeps MyServerIncoming from
    // closing the server.
    CanClose = false;
}

void TDataFunctions::ClientBgException(QObject*, const std::exception&, bool& CanClose) {
    CanClose = true;
}
