// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// WebSocket frames as a client sees them: the decoder turns the server's
// bytes into whole text messages and control frames; the encoder writes
// masked client frames.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tw::ws {

enum class Opcode : std::uint8_t {
    Continuation = 0x0,
    Text = 0x1,
    Binary = 0x2,
    Close = 0x8,
    Ping = 0x9,
    Pong = 0xA,
};

enum class Violation {
    None,
    MaskedFrame,  // servers never mask
    ReservedBits, // no extension was agreed
    UnknownOpcode,
    ControlTooLong, // control payloads hold at most 125 bytes
    FragmentedControl,
    UnexpectedContinuation,
    UnfinishedMessage, // a new message began inside a fragmented one
    MessageTooBig,
};

// Receives what the decoder finds. Returning false stops the decoder: the
// rest of the bytes are not read (the connection is ending).
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // One whole text message, continuation frames joined. The view lasts
    // until the call returns.
    virtual bool onTextMessage(std::string_view payload) = 0;
    virtual bool onControlFrame(Opcode opcode, std::string_view payload) = 0;
};

class FrameDecoder {
public:
    static constexpr std::uint64_t MaxMessageSize = 16u * 1024u * 1024u;
    static constexpr std::size_t MaxControlPayload = 125;

    // Reads the next bytes of the stream, which may end anywhere inside a
    // frame. Binary messages are read and dropped. Returns false once a
    // violation was found or the sink stopped; further bytes are then ignored.
    bool feed(std::string_view bytes, FrameSink& sink);

    Violation violation() const { return violation_; }
    // True while bytes of an unfinished frame or message are held.
    bool holdsPartialData() const;
    void reset();

private:
    bool fail(Violation violation);
    // Validates the header in header_; false on a violation.
    bool beginFrame();
    bool endFrame(FrameSink& sink);
    std::size_t headerSize() const;

    std::array<std::uint8_t, 14> header_{};
    std::size_t headerHave_ = 0;
    bool inPayload_ = false;
    bool fin_ = false;
    Opcode opcode_ = Opcode::Continuation;
    std::uint64_t remaining_ = 0;

    bool inMessage_ = false; // a fragmented message is under way
    Opcode messageOpcode_ = Opcode::Text;
    std::uint64_t messageSize_ = 0;
    std::string message_; // text collected across frames or reads
    std::string control_;
    bool directDelivered_ = false; // the current frame went out without copying
    Violation violation_ = Violation::None;
    bool stopped_ = false;
};

using MaskKey = std::array<std::uint8_t, 4>;

// Appends one final client frame, masked with key, to out.
void appendClientFrame(std::string& out, Opcode opcode, std::string_view payload,
                       const MaskKey& key);
std::string clientFrame(Opcode opcode, std::string_view payload, const MaskKey& key);

} // namespace tw::ws
