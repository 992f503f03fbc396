// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayList>
#include <QDateTime>

namespace tw::listener {

// The ten lines of the HTML usage page every client receives on accept.
const QByteArrayList& usagePageLines();
// The page's length in bytes with a CR LF after each line.
qsizetype usagePageLength();

// An HTTP date, the IMF-fixdate form: "Sun, 06 Nov 1994 08:49:37 GMT", in
// UTC with English names whatever the locale and time zone.
QByteArray httpDate(const QDateTime& when);

// The header lines of the reply (without their CR LF, the empty line
// excluded), dated `now`.
QByteArrayList usageReplyHeaderLines(const QDateTime& now);

// The reason phrase of an error status the listener answers with.
QByteArray reasonPhrase(int status);
// The whole reply that ends a request with an error status: the reason
// phrase as a plain-text page, and the close.
QByteArray statusReply(int status, const QDateTime& now);
// The whole reply to a signal without the listener's secret (403).
QByteArray forbiddenReply(const QDateTime& now);
// The interim answer a sender that expects it waits for before its body.
QByteArray continueReply();

} // namespace tw::listener
