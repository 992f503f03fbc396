// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes, cut anywhere: the decoder finds the same messages and the same
// violation however the bytes are split.

#include "FrameDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class Sink final : public tw::ws::FrameSink {
public:
    std::vector<std::string> events;
    bool onTextMessage(std::string_view payload) override {
        events.emplace_back("t" + std::string(payload));
        return true;
    }
    bool onControlFrame(tw::ws::Opcode opcode, std::string_view payload) override {
        if (payload.size() > tw::ws::FrameDecoder::MaxControlPayload)
            std::abort();
        events.emplace_back(std::string(1, char('a' + static_cast<int>(opcode))) +
                            std::string(payload));
        return opcode != tw::ws::Opcode::Close;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::size_t step = data[0] % 17 + 1; // the read size of the second pass
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    tw::ws::FrameDecoder whole;
    Sink a;
    whole.feed(bytes, a);

    tw::ws::FrameDecoder pieces;
    Sink b;
    for (std::size_t at = 0; at < bytes.size(); at += step)
        pieces.feed(bytes.substr(at, step), b);

    if (a.events != b.events || whole.violation() != pieces.violation())
        std::abort();
    return 0;
}
