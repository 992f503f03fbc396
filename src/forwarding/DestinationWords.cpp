// SPDX-License-Identifier: GPL-3.0-or-later
#include "DestinationWords.h"

#include "ServiceTable.h"

namespace tw::forwarding {

namespace {

// Builds the rows a destination reports when it cannot deliver. Each row names the destination
// through destinationName; stoppedRow adds the status and reason from refusal and then the advice
// picked by service and status code. The functions keep no state and take all they need as
// arguments.
const QString Again = QStringLiteral("then \"Save & Go Back\" starts it again.");

// What to do about a refusal, by service and status.
QString advice(Service service, int status) {
    switch (service) {
    case Service::Telegram:
        switch (status) {
        case 400:
            return u"Check the chat id on the Forwarding page (the bot must be in that chat), " %
                   Again;
        case 401:
        case 404:
            return u"Paste the bot token @BotFather gave on the Forwarding page, " % Again;
        case 403:
            return u"Add the bot to the chat again (or unblock it), " % Again;
        }
        // Other codes, such as 413, leave the switch and get the general advice at the end.
        break;
    case Service::Discord:
        if (status == 401 || status == 403 || status == 404)
            return u"The webhook may have been deleted: paste the channel's webhook URL on the "
                   u"Forwarding page, " %
                   Again;
        break;
    case Service::Ntfy:
        if (status == 401 || status == 403)
            return u"Check the access token and that it may publish to the topic, " % Again;
        break;
    case Service::Webhook:
        break;
    }
    return u"Check this destination on the Forwarding page, " % Again;
}

int statusOf(const QString& status) {
    // Takes the number before the first space: "401 Unauthorized" gives 401. Text that does not
    // start with a number gives 0, which matches no case in advice, so the general sentence is
    // used.
    return status.section(u' ', 0, 0).toInt();
}

} // namespace

QString destinationName(const DestinationConfig& config) {
    const QString name = QString::fromLatin1(traitsOf(config.service).name);
    switch (config.service) {
    case Service::Telegram:
        // Without a chat id the name falls through to the section id below, so a half-filled
        // destination can still be told apart.
        if (!config.chatId.isEmpty())
            return name % u" chat " % config.chatId;
        break;
    case Service::Ntfy:
        if (!config.topic.isEmpty())
            return name % u" topic " % config.topic;
        break;
    case Service::Discord:
    case Service::Webhook:
        break;
    }
    return name % u' ' % config.id;
}

QString refusal(const QString& status, const QString& serviceReason, const QString& secret) {
    QString reason = serviceReason;
    // Done before the reason is compared or quoted. Secrets under four characters are not
    // replaced, as so short a string could match inside ordinary words.
    if (secret.size() >= 4)
        reason.replace(secret, QStringLiteral("…"));
    // A reason that only repeats the end of the status adds nothing: "404 Not Found" with "not
    // found" gives the status alone.
    if (reason.isEmpty() || status.endsWith(reason, Qt::CaseInsensitive))
        return status;
    return status % u", \"" % reason % u'"';
}

QString stoppedRow(const DestinationConfig& config, const QString& status,
                   const QString& serviceReason, const QString& secret) {
    return u"Forwarding to " % destinationName(config) % u" stopped: " %
           refusal(status, serviceReason, secret) % u". " %
           advice(config.service, statusOf(status));
}

QString unusableRow(const DestinationConfig& config, const QString& problem) {
    return u"Forwarding to " % destinationName(config) % u" stopped: " % problem %
           u". Set it on the Forwarding page, " % Again;
}

QString certificateRow(const DestinationConfig& config, const QString& problem) {
    // Does not speak of starting again, because this is no stop: the destination puts the events
    // back and retries.
    return u"Forwarding to " % destinationName(config) % u" cannot connect: " % problem %
           u". Check the address on the Forwarding page; a server with its own authority needs "
           u"that authority's certificate in [forwarding] cafile. Events wait and are tried "
           u"again.";
}

QString secretUnavailableRow(const DestinationConfig& config, const QString& problem) {
    // The full stop is added here, so problem has to come without one.
    return u"Forwarding to " % destinationName(config) % u" waits: " % problem % u'.';
}

} // namespace tw::forwarding
