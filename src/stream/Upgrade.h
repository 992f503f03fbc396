// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The HTTP side of the stream: the upgrade request we write and the
// server's answer we wait for.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tw::ws {

// The sample key of RFC 6455 section 1.3: the same on every connection.
inline constexpr std::string_view SampleKey = "dGhlIHNhbXBsZSBub25jZQ==";
inline constexpr std::string_view ExampleOrigin = "http://example.com";

// The nine lines of the upgrade request, each ending in CR LF. The Host line
// names the port when it is not the TLS default.
std::array<std::string, 9> upgradeRequestLines(std::string_view target, std::string_view host,
                                               std::uint16_t port);

// The upgrade request of the other venues' feeds: a fresh key (base64 of 16
// random bytes) per connection, no origin and no subprotocol.
std::string clientUpgradeRequest(std::string_view target, std::string_view host, std::uint16_t port,
                                 std::string_view key);

// The value of a Retry-After header: delay seconds, or an HTTP date
// (IMF-fixdate) read against nowUnix; a date already past gives 0.
std::optional<std::int64_t> parseRetryAfter(std::string_view value, std::int64_t nowUnix);

// Watches the bytes after the request for the end of the server's answer
// (its blank line) and decides whether the stream may be read.
class UpgradeAnswer {
public:
    static constexpr std::size_t MaxSize = 64 * 1024;

    enum class Status {
        Incomplete,
        Switch,   // complete: a 101 status line or the exchange's HSTS header
        NoSwitch, // complete, but neither
        TooLong,  // no blank line within MaxSize bytes
    };

    Status feed(std::string_view bytes);
    // Where the stream begins in the bytes of the feed that completed the
    // answer (0 for any later feed).
    std::size_t streamOffset() const { return streamOffset_; }
    Status status() const { return status_; }
    // The status code of a complete answer; 0 when its first line is not HTTP.
    int statusCode() const;
    // A complete answer that refuses with 418, 429 or 503 and says when to
    // come back: the seconds to wait from nowUnix.
    std::optional<std::int64_t> retryAfter(std::int64_t nowUnix) const;
    void reset();

private:
    std::string answer_;
    Status status_ = Status::Incomplete;
    std::size_t streamOffset_ = 0;
};

} // namespace tw::ws
