#pragma once

#include "LineReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <utility>

namespace tw::listener {

// Bounds of an HTTP request that carries a signal in its body.
inline constexpr qsizetype MaxBodyBytes = 65536;
inline constexpr qsizetype MaxHeaderBytes = 65536;

// What a client sent before the listener answers it.
struct SignalRequest {
    // The first line, its CR LF included (absent when the client closed
    // without a line end, then the text it left).
    QByteArray line;
    // Set for an HTTP POST request: its body, empty when the request carries
    // no usable body (no Content-Length, chunked, too large, cut short).
    std::optional<QByteArray> body;
    // Why a body that was there was not read ("chunked", "over 65536 bytes",
    // ...); empty otherwise.
    QByteArray bodyUnread;
};

// "POST", a target and "HTTP/1.0" or "HTTP/1.1", separated by single spaces.
bool isHttpPostRequestLine(QByteArrayView line);

// Reads one request from a client's bytes: either a single line (the typed
// form), or, when that line is an HTTP POST request line without a JSON
// object, the header lines and then a body of Content-Length bytes. Bytes
// after the request are never examined.
class SignalRequestReader {
public:
    explicit SignalRequestReader(LineReader lines = LineReader()) : lines_(std::move(lines)) {}

    // Consumes received bytes, up to the end of the request.
    void feed(QByteArrayView bytes);
    // The client closed: text it left without a line end becomes the line; an
    // HTTP request cut short carries no body. True when a request is ready.
    bool finish();
    bool complete() const { return state_ == State::Complete; }
    // The first line ran past MaxLineBytes: what follows is the tail of a
    // line, not a line, so nothing more is read.
    bool tooLong() const { return state_ == State::TooLong; }
    // The request once complete; the reader keeps nothing afterwards.
    SignalRequest take();

private:
    enum class State { FirstLine, Headers, Body, Complete, TooLong };

    void onFirstLine(QByteArray line);
    void onHeaderLine(const QByteArray& line);
    void endOfHeaders();
    void completeWithoutBody();
    void refuseBody(QByteArray reason);

    State state_ = State::FirstLine;
    LineReader lines_;
    SignalRequest request_;
    qsizetype headerBytes_ = 0;
    std::optional<qsizetype> contentLength_;
    QByteArray unusableBody_; // the reason, once the body cannot be used
    QByteArray body_;
};

} // namespace tw::listener
