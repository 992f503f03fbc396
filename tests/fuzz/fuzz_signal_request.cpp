// Any bytes from a webhook client, in two reads: the request read is the
// same wherever the bytes were split, and the buffers stay bounded.

#include "SignalRequest.h"

#include <cstdint>
#include <cstdlib>

namespace {

std::optional<tw::listener::SignalRequest> read(QByteArrayView first, QByteArrayView second) {
    tw::listener::SignalRequestReader reader;
    reader.feed(first);
    if (!reader.complete())
        reader.feed(second);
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

    const auto whole = read(bytes, {});
    const auto split = read(bytes.first(cut), bytes.sliced(cut));
    if (whole.has_value() != split.has_value())
        std::abort();
    if (whole) {
        if (whole->line != split->line || whole->body != split->body)
            std::abort();
        if (whole->line.size() > tw::listener::MaxLineBytes + 2 ||
            (whole->body && whole->body->size() > tw::listener::MaxBodyBytes))
            std::abort();
    }
    return 0;
}
