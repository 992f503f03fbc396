// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes: the reader either gives no value or a value every operation
// can be asked of without crashing; a parse is repeatable on a reused document.

#include "JsonReader.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void walk(const tw::json::Value& v, int depth) {
    using tw::json::Kind;
    tw::json::TextBuffer buffer;
    try {
        (void)v.asInteger();
        (void)v.textInto(buffer);
    } catch (const tw::json::Error&) {
        // null is no value for these two
    }
    if (depth > 64)
        return;
    if (v.kind() == Kind::Array) {
        for (const tw::json::Value e : v.elements())
            walk(e, depth + 1);
    } else if (v.kind() == Kind::Object) {
        for (const std::string_view name : {"data", "table", "price", "size", "side", ""}) {
            (void)v.hasMember(name);
            (void)v.memberText(name, buffer);
            const tw::json::Value m = v.member(name);
            if (m.exists())
                walk(m, depth + 1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static tw::json::Document doc;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tw::json::Value first = doc.parse(text);
    const bool exists = first.exists();
    if (exists)
        walk(first, 0);
    // The same text gives the same answer on a document that has seen others.
    if (doc.parse(text).exists() != exists)
        std::abort();
    tw::json::Document fresh;
    if (fresh.parse(text).exists() != exists)
        std::abort();
    return 0;
}
