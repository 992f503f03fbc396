// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Server frames for tests: any opcode, flags and length form.

#include <QByteArray>
#include <cstdint>

namespace tw::test {

// Builds raw WebSocket frames byte by byte, so tests can feed a decoder both valid and
// deliberately broken input. serverFrame writes the flag and opcode byte, then the length, an
// optional mask key and the payload; textFrame is a shorthand for it. No argument is validated,
// and headerOnly emits a length with no payload behind it.
enum class LengthForm { Shortest, Bits16, Bits64 };

inline QByteArray serverFrame(std::uint8_t opcode, const QByteArray& payload, bool fin = true,
                              std::uint8_t rsv = 0, bool masked = false,
                              LengthForm form = LengthForm::Shortest) {
    QByteArray out;
    // rsv lands in bits 4 to 6: rsv 4 sets 0x40.
    out.append(static_cast<char>((fin ? 0x80 : 0) | (rsv << 4) | opcode));
    const auto length = static_cast<std::uint64_t>(payload.size());
    const char mask = masked ? char(0x80) : char(0);
    // 126 and 127 are markers in the 7-bit length field, so 125 is the longest length stored
    // directly; 300 becomes 126, 0x01, 0x2C.
    if (form == LengthForm::Shortest && length < 126) {
        out.append(static_cast<char>(mask | static_cast<char>(length)));
    } else if (form != LengthForm::Bits64 && length <= 0xFFFF) {
        out.append(static_cast<char>(mask | 126));
        out.append(static_cast<char>(length >> 8));
        out.append(static_cast<char>(length & 0xFF));
    } else {
        // Bits16 with more than 0xFFFF bytes also ends up here.
        out.append(static_cast<char>(mask | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            out.append(static_cast<char>((length >> shift) & 0xFF));
    }
    if (masked) {
        const char key[4] = {1, 2, 3, 4};
        out.append(key, 4);
        QByteArray body = payload;
        for (qsizetype i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>(body[i] ^ key[i % 4]);
        out.append(body);
    } else {
        out.append(payload);
    }
    return out;
}

inline QByteArray textFrame(const QByteArray& payload, bool fin = true) {
    return serverFrame(0x1, payload, fin);
}

// Just a header announcing a payload of the given length.
inline QByteArray headerOnly(std::uint8_t opcode, std::uint64_t length) {
    QByteArray out;
    out.append(static_cast<char>(0x80 | opcode));
    out.append(static_cast<char>(127));
    for (int shift = 56; shift >= 0; shift -= 8)
        out.append(static_cast<char>((length >> shift) & 0xFF));
    return out;
}

} // namespace tw::test
