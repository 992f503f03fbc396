/*
 * Reads one signal from a byte stream that may arrive in chunks of any size. The first line
 * decides the path: an HTTP POST request line leads on to headers and perhaps a body, while any
 * other line is the whole request. Body problems do not stop the request; the first reason is
 * remembered and handed over in place of the body. The caller feeds bytes, calls finish() when the
 * stream ends, and then takes the result.
 */
#include "SignalRequest.h"

#include "JsonBody.h"

#include <QByteArrayList>
#include <algorithm>
#include <utility>

namespace tw::listener {

namespace {

QByteArrayView withoutLineEnd(QByteArrayView line) {
    return line.endsWith(QByteArrayView("\r\n")) ? line.chopped(2) : line;
}

std::optional<qsizetype> parseLength(QByteArrayView text) {
    // Ten digits at most keep the value far within 64 bits. Signs and inner spaces are refused, so
    // "+5" gives nothing, while "52" builds up as 5, then 5 * 10 + 2.
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    qsizetype value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A header value for the debug output, cut short when it is long.
QByteArray quoted(QByteArrayView value) {
    constexpr qsizetype Shown = 40;
    return value.size() <= Shown ? value.toByteArray() : value.first(Shown).toByteArray() + "...";
}

} // namespace

bool isHttpPostRequestLine(QByteArrayView line) {
    // Splitting keeps empty parts, so a doubled space gives four parts and the line is not taken
    // as HTTP.
    const QByteArrayList parts = withoutLineEnd(line).toByteArray().split(' ');
    return parts.size() == 3 && parts[0] == "POST" && !parts[1].isEmpty() &&
           (parts[2] == "HTTP/1.1" || parts[2] == "HTTP/1.0");
}

void SignalRequestReader::feed(QByteArrayView bytes) {
    for (qsizetype i = 0; i < bytes.size() && state_ != State::Complete && state_ != State::TooLong;
         ++i) {
        const char byte = bytes[i];
        switch (state_) {
        case State::FirstLine:
            if (auto line = lines_.push(byte))
                onFirstLine(std::move(*line));
            else if (lines_.overflowed())
                state_ = State::TooLong;
            break;
        case State::Headers:
            // Counts received bytes, not buffered ones, so bytes later removed by a backspace
            // still use up the limit.
            if (++headerBytes_ > MaxHeaderBytes) {
                refuseBody("headers over " + QByteArray::number(MaxHeaderBytes) + " bytes");
                completeWithoutBody();
                break;
            }
            if (auto line = lines_.push(byte))
                onHeaderLine(*line);
            break;
        case State::Body: {
            // The body is taken raw, in as few appends as the chunk allows.
            const qsizetype take = std::min(bytes.size() - i, *contentLength_ - body_.size());
            body_.append(bytes.sliced(i, take));
            // The loop adds the last step itself. With 5 bytes expected and 2 left in the chunk,
            // take is 2, i ends on the last byte, and the next chunk supplies the other 3.
            i += take - 1;
            if (body_.size() == *contentLength_) {
                request_.body = std::exchange(body_, QByteArray());
                state_ = State::Complete;
            }
            break;
        }
        case State::Complete:
        case State::TooLong:
            break;
        }
    }
}

bool SignalRequestReader::finish() {
    switch (state_) {
    case State::FirstLine:
        // A client may close without ending its line; what it sent still counts, unless nothing is
        // buffered.
        request_.line = lines_.takeRest();
        if (!request_.line.isEmpty())
            state_ = State::Complete;
        break;
    case State::Headers:
        completeWithoutBody();
        break;
    case State::Body:
        // A full body would already have moved the state to Complete, so bytes are missing here
        // and the partial body is not passed on.
        refuseBody("cut short");
        completeWithoutBody();
        break;
    case State::Complete:
    case State::TooLong:
        break;
    }
    return complete();
}

SignalRequest SignalRequestReader::take() {
    // The state stays as it is, so a reader that has completed ignores further bytes.
    return std::exchange(request_, SignalRequest());
}

void SignalRequestReader::onFirstLine(QByteArray line) {
    // A request line that already carries the JSON, such as POST /{"a":1} HTTP/1.1, completes at
    // once instead of waiting for headers.
    const bool http = isHttpPostRequestLine(line) && extractJsonBody(line).isEmpty();
    request_.line = std::move(line);
    state_ = http ? State::Headers : State::Complete;
}

void SignalRequestReader::onHeaderLine(const QByteArray& line) {
    const QByteArrayView text = withoutLineEnd(line);
    if (text.isEmpty()) {
        endOfHeaders();
        return;
    }
    const qsizetype colon = text.indexOf(':');
    // Lines without a name before the colon are skipped, not treated as errors.
    if (colon <= 0)
        return;
    const QByteArray name = text.first(colon).toByteArray().toLower();
    const QByteArrayView value = text.sliced(colon + 1).trimmed();
    if (name == "transfer-encoding") {
        // A chunked body (or any other coding) is not read.
        refuseBody(value.toByteArray().toLower().contains("chunked")
                       ? QByteArray("chunked")
                       : QByteArray("Transfer-Encoding " + quoted(value)));
    } else if (name == "content-length") {
        const auto length = parseLength(value);
        // A repeated header is accepted if it agrees: 12 and 12 is fine, 12 and 13 refuses the
        // body.
        if (length && *length > MaxBodyBytes)
            refuseBody("over " + QByteArray::number(MaxBodyBytes) + " bytes");
        else if (!length || (contentLength_ && *contentLength_ != *length))
            refuseBody("Content-Length " + quoted(value));
        else
            contentLength_ = length;
    }
}

void SignalRequestReader::endOfHeaders() {
    // A missing or zero length leaves the reason empty, so the request ends with an empty body
    // that is not reported as unread.
    if (!unusableBody_.isEmpty() || !contentLength_ || *contentLength_ == 0) {
        completeWithoutBody();
        return;
    }
    // From here bytes are taken raw: line editing would alter the JSON.
    state_ = State::Body;
}

void SignalRequestReader::completeWithoutBody() {
    request_.body = QByteArray();
    request_.bodyUnread = unusableBody_;
    state_ = State::Complete;
}

void SignalRequestReader::refuseBody(QByteArray reason) {
    // The first reason is the one that counts.
    if (unusableBody_.isEmpty())
        unusableBody_ = std::move(reason);
}

} // namespace tw::listener
