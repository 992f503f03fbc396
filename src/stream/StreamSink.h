// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <exception>
#include <string_view>

namespace tw {

// What a stream session pushes as it happens: each change of the connection's
// state and each chunk it reads, the raw bytes while the upgrade answer is
// awaited and then one call per complete text message.
class StreamSink {
public:
    virtual ~StreamSink() = default;

    virtual void WebSocketsSessionConnected(std::uint16_t ErrCode) = 0;
    virtual void WebSocketsSessionClosed(std::uint16_t ErrCode) = 0;
    virtual void HandshakeDataAvailable(std::string_view chunk) = 0;
    virtual void WebSocketsDataAvailable(std::string_view text) = 0;
    // Every message of one read from the socket has been handed on.
    virtual void WebSocketsReadDone() {}
    // A socket operation the state does not allow (connect while busy, write
    // without a connection).
    virtual void WebSocketsError() = 0;
    // What escaped one of the calls above.
    virtual void WebSocketsException(const std::exception& SocExcept) = 0;

protected:
    StreamSink() = default;
    StreamSink(const StreamSink&) = default;
    StreamSink& operator=(const StreamSink&) = default;
};

} // namespace tw
