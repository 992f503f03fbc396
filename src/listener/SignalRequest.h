// SPDX-License-Identifier: GPL-3.0-or-later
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
// A chunk's size line (size and extensions) longer than this is no chunk.
inline constexpr qsizetype MaxChunkLineBytes = 1024;

// What a client sent before the listener answers it.
struct SignalRequest {
    // The first line, its CR LF included (absent when the client closed
    // without a line end, then the text it left).
    QByteArray line;
    // Read as an HTTP POST request: header lines, then a body.
    bool http = false;
    // Set for an HTTP POST request: its body (Content-Length bytes, or the
    // chunks joined), empty when it could not be read.
    std::optional<QByteArray> body;
    // The HTTP status that tells the sender why its body was not read (400,
    // 411, 413, 417, 431, 501); 0 when it was.
    int status = 0;
    // Why a body that was there was not read ("over 65536 bytes", ...); empty
    // otherwise.
    QByteArray bodyUnread;
};

// "POST", a target and "HTTP/1.0" or "HTTP/1.1", separated by single spaces.
bool isHttpPostRequestLine(QByteArrayView line);
// A method, a target and "HTTP/1.0" or "HTTP/1.1", separated by single spaces.
bool isHttpRequestLine(QByteArrayView line);
// Whether text received so far, without a line end yet, can still become an
// HTTP POST request line.
bool mayBecomeHttpPostRequestLine(QByteArrayView text);

// How a request line that holds a JSON object is taken.
enum class LineSignals {
    // As the one-line signal it reads as: nothing after the line is read.
    Read,
    // An HTTP request line is only a request line (a secret in it would
    // reach proxies' logs): the request is read as HTTP, its body alone can
    // carry the signal.
    NotFromHttpRequestLines,
};

// Reads one request from a client's bytes: either a single line (the typed
// form), or, when that line is an HTTP POST request line, the header lines
// and then a body of Content-Length bytes or in chunks. Bytes after the
// request are never examined.
class SignalRequestReader {
public:
    // What the client is, as far as its bytes tell yet.
    enum class Form { Undecided, Typed, Http };

    explicit SignalRequestReader(LineReader lines = LineReader(),
                                 LineSignals lineSignals = LineSignals::Read)
        : lines_(std::move(lines)), lineSignals_(lineSignals) {}

    // Consumes received bytes, up to the end of the request.
    void feed(QByteArrayView bytes);
    // The client closed: text it left without a line end becomes the line; an
    // HTTP request cut short carries no body. True when a request is ready.
    bool finish();
    bool complete() const { return state_ == State::Complete; }
    // The first line ran past MaxLineBytes: what follows is the tail of a
    // line, not a line, so nothing more is read.
    bool tooLong() const { return state_ == State::TooLong; }
    Form form() const;
    // An HTTP/1.1 sender waits for "100 Continue" before its body: true once,
    // when the headers asked for it and the body is to be read.
    bool takeContinueDue() { return std::exchange(continueDue_, false); }
    // The request once complete; the reader keeps nothing afterwards.
    SignalRequest take();

private:
    enum class State {
        FirstLine,
        Headers,
        Body,
        ChunkSize,
        ChunkData,
        ChunkDataEnd,
        Trailers,
        Complete,
        TooLong
    };

    // Each takes bytes from `bytes` at `at` and moves `at` past them.
    void feedFirstLine(QByteArrayView bytes, qsizetype& at);
    void feedHeaders(QByteArrayView bytes, qsizetype& at);
    void feedBody(QByteArrayView bytes, qsizetype& at);
    void feedChunkLine(QByteArrayView bytes, qsizetype& at);
    void feedChunkData(QByteArrayView bytes, qsizetype& at);

    void onFirstLine(QByteArray line);
    void onHeaderLine(const QByteArray& line);
    void endOfHeaders();
    void onChunkSizeLine(QByteArrayView line);
    void onTrailerLine(QByteArrayView line);
    void completeWithBody();
    // The first reason is the one that counts; with `now` the request ends
    // here, else at the end of its headers.
    void refuse(int status, QByteArray reason, bool now);
    void completeRefused();

    State state_ = State::FirstLine;
    LineReader lines_;
    LineSignals lineSignals_;
    SignalRequest request_;
    bool http11_ = false;
    qsizetype headerBytes_ = 0;
    std::optional<qsizetype> contentLength_;
    bool chunked_ = false;
    bool expectContinue_ = false;
    bool continueDue_ = false;
    qsizetype chunkLeft_ = 0;
    QByteArray chunkLine_; // a chunk's size line or a trailer line, raw
    int refusedStatus_ = 0;
    QByteArray refusedReason_;
    QByteArray body_;
};

} // namespace tw::listener
