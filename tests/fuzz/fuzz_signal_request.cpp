// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes from a webhook client, in two reads, under either rule for
// signals in request lines: the request read is the same wherever the bytes
// were split, the buffers stay bounded, and a refused body is never handed on.

#include "SignalRequest.h"

#include <cstdint>
#include <cstdlib>

namespace {

std::optional<tw::listener::SignalRequest> read(QByteArrayView first, QByteArrayView second,
                                                tw::listener::LineSignals rule) {
    tw::listener::SignalRequestReader reader(tw::listener::LineReader(), rule);
    reader.feed(first);
    // The interim answer is due at most once, and only for an HTTP request.
    const bool dueFirst = reader.takeContinueDue();
    if (!reader.complete())
        reader.feed(second);
    const bool dueSecond = reader.takeContinueDue();
    if ((dueFirst && dueSecond) ||
        ((dueFirst || dueSecond) && reader.form() != tw::listener::SignalRequestReader::Form::Http))
        std::abort();
    if (!reader.complete() && !reader.finish())
        return std::nullopt;
    return reader.take();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1),
                               static_cast<qsizetype>(size - 1));
    const qsizetype cut = bytes.isEmpty() ? 0 : data[0] % (bytes.size() + 1);

    const auto rule = (data[0] & 0x80) != 0 ? tw::listener::LineSignals::NotFromHttpRequestLines
                                            : tw::listener::LineSignals::Read;

    const auto whole = read(bytes, {}, rule);
    const auto split = read(bytes.first(cut), bytes.sliced(cut), rule);
    if (whole.has_value() != split.has_value())
        std::abort();
    if (whole) {
        if (whole->line != split->line || whole->body != split->body ||
            whole->http != split->http || whole->status != split->status ||
            whole->bodyUnread != split->bodyUnread)
            std::abort();
        if (whole->line.size() > tw::listener::MaxLineBytes + 2 ||
            (whole->body && whole->body->size() > tw::listener::MaxBodyBytes))
            std::abort();
        if (whole->body.has_value() != whole->http ||
            (whole->status != 0 && !whole->body->isEmpty()) ||
            (whole->status == 0) != whole->bodyUnread.isEmpty())
            std::abort();
    }
    return 0;
}
