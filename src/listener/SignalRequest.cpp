// SPDX-License-Identifier: GPL-3.0-or-later
#include "SignalRequest.h"

#include "JsonBody.h"

#include <QByteArrayList>
#include <algorithm>
#include <utility>

namespace tw::listener {

namespace {

// Reads one signal from a byte stream, either a single typed line or an HTTP POST with a body, as
// a state machine that accepts input split at any point. The first line decides which of the two
// it is; a POST then goes through its headers to a body of known length or to chunks and trailers.
// Header and body limits are checked while bytes arrive, so buffers stay bounded. A refusal also
// ends in the Complete state, with a status and a reason in place of the body. Once complete,
// further bytes are ignored.
QByteArrayView withoutLineEnd(QByteArrayView line) {
    return line.endsWith(QByteArrayView("\r\n")) ? line.chopped(2) : line;
}

std::optional<qsizetype> parseLength(QByteArrayView text) {
    // At most ten digits are accepted, which keeps the sum below 10^10; signs and inner spaces
    // fail the digit test.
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

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A header value for the debug output, cut short when it is long.
QByteArray quoted(QByteArrayView value) {
    constexpr qsizetype Shown = 40;
    return value.size() <= Shown ? value.toByteArray() : value.first(Shown).toByteArray() + "...";
}

QByteArray overLimit(qsizetype limit) {
    return "over " + QByteArray::number(limit) + " bytes";
}

bool isTokenChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// The version of a request line, empty when it is none.
QByteArrayView requestLineVersion(QByteArrayView line) {
    const QByteArrayList parts = withoutLineEnd(line).toByteArray().split(' ');
    // Two spaces in a row give an empty or a fourth part, so such a line is no request line.
    if (parts.size() != 3 || parts[0].isEmpty() || parts[1].isEmpty() ||
        !std::all_of(parts[0].cbegin(), parts[0].cend(), isTokenChar))
        return {};
    // Returns a literal rather than a view into parts, which is gone after the return.
    if (parts[2] == "HTTP/1.1")
        return "HTTP/1.1";
    if (parts[2] == "HTTP/1.0")
        return "HTTP/1.0";
    return {};
}

} // namespace

bool isHttpRequestLine(QByteArrayView line) {
    return !requestLineVersion(line).isEmpty();
}

bool isHttpPostRequestLine(QByteArrayView line) {
    return isHttpRequestLine(line) && line.startsWith(QByteArrayView("POST "));
}

// Tells whether more bytes could still turn the text into a POST request line. "POST /x HTTP/1"
// may, as "HTTP/1" begins a known version; "POST /x y" may not.
bool mayBecomeHttpPostRequestLine(QByteArrayView text) {
    constexpr QByteArrayView Method("POST ");
    // Up to five bytes only have to match the start of the method; empty text does too, so nothing
    // received yet counts as undecided.
    if (text.size() <= Method.size())
        return Method.startsWith(text);
    if (!text.startsWith(Method))
        return false;
    const QByteArrayView rest = text.sliced(Method.size());
    const qsizetype space = rest.indexOf(' ');
    // The target is still arriving; a line break inside it would end the line without a version.
    if (space < 0)
        return !rest.contains('\r') && !rest.contains('\n');
    if (space == 0)
        return false;
    const QByteArrayView version = rest.sliced(space + 1);
    return QByteArrayView("HTTP/1.1\r").startsWith(version) ||
           QByteArrayView("HTTP/1.0\r").startsWith(version);
}

// On the first line the answer can change with each byte, as it is worked out from the edited text
// buffered so far.
SignalRequestReader::Form SignalRequestReader::form() const {
    switch (state_) {
    case State::FirstLine:
        return mayBecomeHttpPostRequestLine(lines_.pending()) ? Form::Undecided : Form::Typed;
    case State::TooLong:
        return Form::Typed;
    case State::Complete:
        return request_.http ? Form::Http : Form::Typed;
    default:
        return Form::Http;
    }
}

void SignalRequestReader::feed(QByteArrayView bytes) {
    qsizetype at = 0;
    // Every handler must consume a byte or leave its state, or this loop would never end. Body and
    // ChunkData rely on being entered only with at least one byte to read.
    while (at < bytes.size()) {
        switch (state_) {
        case State::FirstLine:
            feedFirstLine(bytes, at);
            break;
        case State::Headers:
            feedHeaders(bytes, at);
            break;
        case State::Body:
            feedBody(bytes, at);
            break;
        case State::ChunkSize:
        case State::ChunkDataEnd:
        case State::Trailers:
            feedChunkLine(bytes, at);
            break;
        case State::ChunkData:
            feedChunkData(bytes, at);
            break;
        case State::Complete:
        case State::TooLong:
            return;
        }
    }
}

void SignalRequestReader::feedFirstLine(QByteArrayView bytes, qsizetype& at) {
    if (auto line = lines_.push(bytes[at++]))
        onFirstLine(std::move(*line));
    else if (lines_.overflowed())
        state_ = State::TooLong;
}

void SignalRequestReader::feedHeaders(QByteArrayView bytes, qsizetype& at) {
    // Counts the bytes after the first line. The same counter runs on through chunk size lines and
    // trailers, so all of them share one limit.
    if (++headerBytes_ > MaxHeaderBytes) {
        refuse(431, "headers " + overLimit(MaxHeaderBytes), true);
        return;
    }
    if (auto line = lines_.push(bytes[at++]))
        onHeaderLine(*line);
}

void SignalRequestReader::feedBody(QByteArrayView bytes, qsizetype& at) {
    // The body is taken raw, in as few appends as the chunk allows.
    const qsizetype take = std::min(bytes.size() - at, *contentLength_ - body_.size());
    body_.append(bytes.sliced(at, take));
    at += take;
    if (body_.size() == *contentLength_)
        completeWithBody();
}

// Collects one line of chunk framing byte by byte, past the line reader and its edits. chunkLine_
// has to be empty at each change of state, since the next state starts its line in it.
void SignalRequestReader::feedChunkLine(QByteArrayView bytes, qsizetype& at) {
    chunkLine_.append(bytes[at++]);
    if (state_ == State::ChunkDataEnd) {
        // The CR LF that ends every chunk's data.
        if (!QByteArrayView("\r\n").startsWith(chunkLine_))
            refuse(400, "a chunk not ended by CR LF", true);
        else if (chunkLine_.size() == 2) {
            chunkLine_.clear();
            state_ = State::ChunkSize;
        }
        return;
    }
    if (state_ == State::Trailers && ++headerBytes_ > MaxHeaderBytes) {
        refuse(431, "headers " + overLimit(MaxHeaderBytes), true);
        return;
    }
    if (chunkLine_.endsWith('\n')) {
        if (!chunkLine_.endsWith("\r\n")) {
            refuse(400, "a chunk line not ended by CR LF", true);
            return;
        }
        // Moved into a local first: the handlers get a view of it, and the buffer is already empty
        // for the next line.
        const QByteArray line = std::exchange(chunkLine_, QByteArray());
        if (state_ == State::ChunkSize)
            onChunkSizeLine(withoutLineEnd(line));
        else
            onTrailerLine(withoutLineEnd(line));
        return;
    }
    // Reached only while the line is unfinished, so "4\r\n" adds 2 to the shared counter: its line
    // feed has returned above.
    if (state_ == State::ChunkSize && chunkLine_.size() > MaxChunkLineBytes)
        refuse(400, "a chunk size line " + overLimit(MaxChunkLineBytes), true);
    // Many small chunks may not carry more framing than a header may.
    else if (state_ == State::ChunkSize && ++headerBytes_ > MaxHeaderBytes)
        refuse(413, "chunk framing " + overLimit(MaxHeaderBytes), true);
}

void SignalRequestReader::feedChunkData(QByteArrayView bytes, qsizetype& at) {
    const qsizetype take = std::min(bytes.size() - at, chunkLeft_);
    body_.append(bytes.sliced(at, take));
    at += take;
    chunkLeft_ -= take;
    if (chunkLeft_ == 0)
        state_ = State::ChunkDataEnd;
}

// Called when the sender has stopped. A first line without its line end still counts as a request,
// while an HTTP request stopped midway is refused; with nothing buffered the state stays
// FirstLine.
bool SignalRequestReader::finish() {
    switch (state_) {
    case State::FirstLine:
        request_.line = lines_.takeRest();
        if (!request_.line.isEmpty())
            state_ = State::Complete;
        break;
    case State::Headers:
    case State::Body:
    case State::ChunkSize:
    case State::ChunkData:
    case State::ChunkDataEnd:
    case State::Trailers:
        refuse(400, "cut short", true);
        break;
    case State::Complete:
    case State::TooLong:
        break;
    }
    return complete();
}

// Leaves a fresh request behind but keeps the state, so form() no longer reflects the request
// taken.
SignalRequest SignalRequestReader::take() {
    return std::exchange(request_, SignalRequest());
}

void SignalRequestReader::onFirstLine(QByteArray line) {
    const QByteArrayView version = requestLineVersion(line);
    bool http = !version.isEmpty() && line.startsWith("POST ");
    // A one-line signal, unless such a line may not carry one.
    if (http && lineSignals_ == LineSignals::Read && !extractJsonBody(line).isEmpty())
        http = false;
    http11_ = version == QByteArrayView("HTTP/1.1");
    request_.line = std::move(line);
    request_.http = http;
    state_ = http ? State::Headers : State::Complete;
}

void SignalRequestReader::onHeaderLine(const QByteArray& line) {
    const QByteArrayView text = withoutLineEnd(line);
    if (text.isEmpty()) {
        endOfHeaders();
        return;
    }
    const qsizetype colon = text.indexOf(':');
    // A line without a colon, or with nothing in front of it, is skipped rather than refused.
    if (colon <= 0)
        return;
    const QByteArray name = text.first(colon).toByteArray().toLower();
    const QByteArrayView value = text.sliced(colon + 1).trimmed();
    // Refusals here are only noted, and reading goes on to the blank line that ends the headers.
    if (name == "transfer-encoding") {
        // Chunked alone is read; a coding on top of it is not.
        if (value.toByteArray().toLower() != "chunked")
            refuse(501, "Transfer-Encoding " + quoted(value), false);
        else if (chunked_)
            refuse(400, "Transfer-Encoding twice", false);
        chunked_ = true;
    } else if (name == "content-length") {
        const auto length = parseLength(value);
        if (length && *length > MaxBodyBytes)
            refuse(413, overLimit(MaxBodyBytes), false);
        else if (!length || (contentLength_ && *contentLength_ != *length))
            refuse(400, "Content-Length " + quoted(value), false);
        else
            contentLength_ = length;
    } else if (name == "expect") {
        if (value.toByteArray().toLower() != "100-continue")
            refuse(417, "Expect " + quoted(value), false);
        // An HTTP/1.0 sender cannot wait for it.
        expectContinue_ = http11_;
    }
}

// Checks that need all headers, whatever their order. An oversized Content-Length was not stored
// and also meets the 411 case, but refuse() keeps the earlier 413.
void SignalRequestReader::endOfHeaders() {
    if (chunked_ && contentLength_)
        refuse(400, "Content-Length beside Transfer-Encoding", false);
    else if (chunked_ && !http11_)
        refuse(400, "chunked in HTTP/1.0", false);
    else if (!chunked_ && !contentLength_)
        refuse(411, "no Content-Length", false);
    if (refusedStatus_ != 0) {
        completeRefused();
        return;
    }
    // Completed here because feedBody() runs only when more bytes come, and none need follow an
    // empty body.
    if (!chunked_ && *contentLength_ == 0) {
        completeWithBody();
        return;
    }
    // From here bytes are taken raw: line editing would alter the JSON.
    state_ = chunked_ ? State::ChunkSize : State::Body;
    // Set only once the headers are accepted and a body is to follow.
    continueDue_ = expectContinue_;
}

void SignalRequestReader::onChunkSizeLine(QByteArrayView line) {
    // Extensions after ';' are not needed.
    const qsizetype semicolon = line.indexOf(';');
    const QByteArrayView digits = (semicolon < 0 ? line : line.first(semicolon)).trimmed();
    if (digits.isEmpty()) {
        refuse(400, "a chunk without its size", true);
        return;
    }
    // Hexadecimal: "1A;x" gives 1 * 16 + 10 = 26.
    qsizetype size = 0;
    for (const char c : digits) {
        const int digit = hexDigit(c);
        if (digit < 0) {
            refuse(400, "a chunk size " + quoted(digits), true);
            return;
        }
        size = size * 16 + digit;
        // Tested after each digit, together with the chunks already read, so a long run of digits
        // is refused before size can overflow.
        if (body_.size() + size > MaxBodyBytes) {
            refuse(413, overLimit(MaxBodyBytes), true);
            return;
        }
    }
    chunkLeft_ = size;
    // A chunk of size 0 is the last one and has no data; trailer lines up to a blank one follow
    // it.
    state_ = size == 0 ? State::Trailers : State::ChunkData;
}

void SignalRequestReader::onTrailerLine(QByteArrayView line) {
    // Trailer fields carry nothing a signal needs.
    if (line.isEmpty())
        completeWithBody();
}

void SignalRequestReader::completeWithBody() {
    request_.body = std::exchange(body_, QByteArray());
    state_ = State::Complete;
}

// The first refusal is the one reported; later ones change nothing but may still end the request
// when now is set.
void SignalRequestReader::refuse(int status, QByteArray reason, bool now) {
    if (refusedStatus_ == 0) {
        refusedStatus_ = status;
        refusedReason_ = std::move(reason);
    }
    if (now)
        completeRefused();
}

// Drops any partial body, so a refused request never carries one; its first line and http flag
// stay as they were.
void SignalRequestReader::completeRefused() {
    request_.body = QByteArray();
    request_.status = refusedStatus_;
    request_.bodyUnread = refusedReason_;
    body_.clear();
    continueDue_ = false;
    state_ = State::Complete;
}

} // namespace tw::listener
