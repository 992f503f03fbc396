// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes in two reads: the answer's end is found at the same place
// whichever read holds it, and the stream offset stays inside the read.

#include "Upgrade.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t cut = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);

    tw::ws::UpgradeAnswer once;
    const auto status = once.feed(bytes);
    if (once.streamOffset() > bytes.size())
        std::abort();

    tw::ws::UpgradeAnswer twice;
    auto split = twice.feed(bytes.substr(0, cut));
    std::size_t end = twice.streamOffset();
    if (split == tw::ws::UpgradeAnswer::Status::Incomplete) {
        split = twice.feed(bytes.substr(cut));
        end = cut + twice.streamOffset();
        if (twice.streamOffset() > bytes.size() - cut)
            std::abort();
    }
    const bool bothComplete = status != tw::ws::UpgradeAnswer::Status::Incomplete &&
                              status != tw::ws::UpgradeAnswer::Status::TooLong && split == status;
    if (bothComplete && end != once.streamOffset())
        std::abort();
    if (bytes.size() <= tw::ws::UpgradeAnswer::MaxSize && split != status)
        std::abort();
    return 0;
}
