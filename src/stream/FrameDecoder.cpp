// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameDecoder.h"

#include <algorithm>

namespace tw::ws {

namespace {

// Turns the server's bytes into sink calls with a state machine that can pause at any byte, and
// builds masked client frames. feed collects a header, beginFrame checks it and sets up the
// payload, and endFrame closes the frame and hands over what was gathered. A final text frame
// lying whole in one read skips the buffers and goes out as a view of the caller's bytes. A
// violation or a refusing sink sets stopped_, and feed then takes nothing until reset.
bool isKnown(std::uint8_t opcode) {
    return opcode <= 0x2 || (opcode >= 0x8 && opcode <= 0xA);
}

bool isControl(Opcode opcode) {
    return static_cast<std::uint8_t>(opcode) >= 0x8;
}

} // namespace

bool FrameDecoder::fail(Violation violation) {
    violation_ = violation;
    stopped_ = true;
    return false;
}

std::size_t FrameDecoder::headerSize() const {
    // Asks for two bytes first, since the second holds the length code: 125 makes a 2-byte header,
    // 126 one of 4 and 127 one of 10.
    if (headerHave_ < 2)
        return 2;
    const std::uint8_t len7 = header_[1] & 0x7F;
    return 2 + (len7 == 126 ? 2 : len7 == 127 ? 8 : 0);
}

bool FrameDecoder::beginFrame() {
    const std::uint8_t b0 = header_[0];
    const std::uint8_t b1 = header_[1];
    if (b0 & 0x70)
        return fail(Violation::ReservedBits);
    if (!isKnown(b0 & 0x0F))
        return fail(Violation::UnknownOpcode);
    if (b1 & 0x80)
        return fail(Violation::MaskedFrame);
    fin_ = (b0 & 0x80) != 0;
    opcode_ = static_cast<Opcode>(b0 & 0x0F);

    std::uint64_t length = b1 & 0x7F;
    if (length == 126) {
        length = (std::uint64_t{header_[2]} << 8) | header_[3];
    } else if (length == 127) {
        length = 0;
        for (int i = 2; i < 10; ++i)
            length = (length << 8) | header_[static_cast<std::size_t>(i)];
    }

    if (isControl(opcode_)) {
        if (!fin_)
            return fail(Violation::FragmentedControl);
        if (length > MaxControlPayload)
            return fail(Violation::ControlTooLong);
        // Control frames may come between fragments, so they have their own buffer and leave
        // message_ and inMessage_ alone.
        control_.clear();
    } else if (opcode_ == Opcode::Continuation) {
        if (!inMessage_)
            return fail(Violation::UnexpectedContinuation);
    } else {
        if (inMessage_)
            return fail(Violation::UnfinishedMessage);
        // Continuation frames carry opcode 0, so the opening opcode is kept to tell text from
        // binary for the whole message.
        messageOpcode_ = opcode_;
        messageSize_ = 0;
        message_.clear();
    }
    if (!isControl(opcode_)) {
        // length is tested alone first: a 64-bit length near its maximum could wrap the sum round
        // to a small number.
        if (length > MaxMessageSize || messageSize_ + length > MaxMessageSize)
            return fail(Violation::MessageTooBig);
        // Counted from the header, before the payload arrives, so an oversized message is refused
        // without being buffered.
        messageSize_ += length;
        inMessage_ = true;
    }
    remaining_ = length;
    inPayload_ = true;
    directDelivered_ = false;
    return true;
}

bool FrameDecoder::endFrame(FrameSink& sink) {
    inPayload_ = false;
    headerHave_ = 0;
    if (isControl(opcode_)) {
        if (!sink.onControlFrame(opcode_, control_)) {
            stopped_ = true;
            return false;
        }
        return true;
    }
    if (!fin_)
        return true;
    inMessage_ = false;
    if (messageOpcode_ != Opcode::Text || directDelivered_)
        return true;
    const bool go_on = sink.onTextMessage(message_);
    // Cleared only after the call, because the sink was reading a view of this buffer.
    message_.clear();
    if (!go_on)
        stopped_ = true;
    return go_on;
}

bool FrameDecoder::feed(std::string_view bytes, FrameSink& sink) {
    if (stopped_)
        return false;
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p != end || (inPayload_ && remaining_ == 0)) {
        if (!inPayload_) {
            // Collect the header; its size is known after its second byte.
            while (p != end && headerHave_ < headerSize())
                header_[headerHave_++] = *p++;
            if (headerHave_ < headerSize())
                return true;
            if (!beginFrame())
                return false;
            // The common case: a whole unfragmented text frame in this read.
            if (opcode_ == Opcode::Text && fin_ && remaining_ <= std::uint64_t(end - p)) {
                directDelivered_ = true;
                const std::string_view payload(reinterpret_cast<const char*>(p),
                                               static_cast<std::size_t>(remaining_));
                p += remaining_;
                remaining_ = 0;
                // The frame is closed before the sink runs, so holdsPartialData is already false
                // then and the next pass starts on a header.
                inPayload_ = false;
                headerHave_ = 0;
                inMessage_ = false;
                if (!sink.onTextMessage(payload)) {
                    stopped_ = true;
                    return false;
                }
                continue;
            }
        }
        // With 10 bytes due and 4 in this read, 4 are taken and remaining_ becomes 6 for the next
        // feed.
        const auto take =
            static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, std::uint64_t(end - p)));
        const std::string_view piece(reinterpret_cast<const char*>(p), take);
        // Control is tested first, since messageOpcode_ still says Text for a ping inside or after
        // a text message.
        if (isControl(opcode_))
            control_.append(piece);
        else if (messageOpcode_ == Opcode::Text)
            message_.append(piece);
        p += take;
        remaining_ -= take;
        // An empty payload ends here in the pass that read its header: take and remaining_ are
        // both 0.
        if (remaining_ == 0 && !endFrame(sink))
            return false;
    }
    return true;
}

bool FrameDecoder::holdsPartialData() const {
    return headerHave_ > 0 || inPayload_ || inMessage_;
}

void FrameDecoder::reset() {
    headerHave_ = 0;
    inPayload_ = false;
    remaining_ = 0;
    inMessage_ = false;
    messageSize_ = 0;
    message_.clear();
    control_.clear();
    directDelivered_ = false;
    violation_ = Violation::None;
    stopped_ = false;
}

void appendClientFrame(std::string& out, Opcode opcode, std::string_view payload,
                       const MaskKey& key) {
    out.push_back(static_cast<char>(0x80 | static_cast<std::uint8_t>(opcode)));
    const std::uint64_t length = payload.size();
    // The length takes its shortest form. A payload of 300 bytes gives 0xFE (mask bit and 126),
    // then 0x01 0x2C.
    if (length < 126) {
        out.push_back(static_cast<char>(0x80 | length));
    } else if (length <= 0xFFFF) {
        out.push_back(static_cast<char>(0x80 | 126));
        out.push_back(static_cast<char>(length >> 8));
        out.push_back(static_cast<char>(length & 0xFF));
    } else {
        out.push_back(static_cast<char>(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>((length >> shift) & 0xFF));
    }
    for (const std::uint8_t k : key)
        out.push_back(static_cast<char>(k));
    // The key was just written in front of the payload, so the server can undo this XOR with the
    // same four bytes in turn.
    for (std::size_t i = 0; i < payload.size(); ++i)
        out.push_back(static_cast<char>(static_cast<std::uint8_t>(payload[i]) ^ key[i % 4]));
}

std::string clientFrame(Opcode opcode, std::string_view payload, const MaskKey& key) {
    std::string out;
    // 14 is the largest header: 2 fixed bytes, 8 of length and 4 of key.
    out.reserve(payload.size() + 14);
    appendClientFrame(out, opcode, payload, key);
    return out;
}

} // namespace tw::ws
