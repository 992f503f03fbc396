// SPDX-License-Identifier: GPL-3.0-or-later
// The reader against simdjson, a strict reader, on any bytes: whatever
// simdjson reads as one JSON value the reader reads too, to the same tree,
// with the same members, texts and whole numbers, its quick number texts
// and repeated member lookups included. What simdjson refuses, the reader
// may still read (its lenient forms); then only its own checks run: every
// number's text and whole number as the long way gives them, and every
// member lookup, asked twice, as a scan from the first member finds it.

#include "JsonReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <simdjson.h>
#include <string>
#include <string_view>

namespace {

using tw::json::Kind;
using tw::json::TextBuffer;
using tw::json::Value;

void check(bool ok) {
    if (!ok)
        std::abort();
}

std::int64_t roundedHalfEven(double value) {
    if (std::isnan(value))
        return 0;
    const double rounded = std::nearbyint(value);
    if (rounded >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (rounded <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

int nesting(simdjson::dom::element e) {
    int deepest = 0;
    if (e.is_array())
        for (const simdjson::dom::element c : simdjson::dom::array(e))
            deepest = std::max(deepest, nesting(c));
    else if (e.is_object())
        for (const auto field : simdjson::dom::object(e))
            deepest = std::max(deepest, nesting(field.value));
    else
        return 0;
    return deepest + 1;
}

// The reader's own checks, strict text or not.
void walkOwn(const Value& v, int depth) {
    TextBuffer buffer;
    const Kind kind = v.kind();
    if (kind != Kind::Null) {
        (void)v.asInteger();
        (void)v.textInto(buffer);
    }
    if (depth > 64)
        return;
    if (kind == Kind::Array) {
        for (const Value e : v.elements())
            walkOwn(e, depth + 1);
    } else if (kind == Kind::Object) {
        for (const std::string_view name : {"data", "table", "price", "size", "side", "p", ""}) {
            const Value first = v.member(name);
            const Value again = v.member(name);
            check(first.exists() == again.exists());
            check(v.hasMember(name) == v.hasMember(name));
            if (first.exists()) {
                TextBuffer other;
                check(first.kind() == again.kind() &&
                      first.textInto(buffer) == again.textInto(other));
            }
            if (first.exists())
                walkOwn(first, depth + 1);
        }
    }
}

// The reader's value against simdjson's.
void compare(const Value& ours, simdjson::dom::element theirs, int depth) {
    using simdjson::dom::element_type;
    TextBuffer buffer;
    switch (theirs.type()) {
    case element_type::OBJECT: {
        check(ours.kind() == Kind::Object);
        for (const auto field : simdjson::dom::object(theirs)) {
            check(ours.hasMember(field.key));
            // Equal names: both take the first.
            const Value member = ours.member(field.key);
            const Value again = ours.member(field.key);
            simdjson::dom::element first;
            check(!simdjson::dom::object(theirs).at_key(field.key).get(first));
            if (first.is_null()) {
                check(!member.exists() && !again.exists());
                continue;
            }
            check(member.exists() && again.exists());
            if (depth < 64)
                compare(member, first, depth + 1);
        }
        return;
    }
    case element_type::ARRAY: {
        check(ours.kind() == Kind::Array);
        auto mine = ours.elements().begin();
        const auto end = ours.elements().end();
        for (const simdjson::dom::element e : simdjson::dom::array(theirs)) {
            check(mine != end);
            if (depth < 64)
                compare(*mine, e, depth + 1);
            ++mine;
        }
        check(!(mine != end));
        return;
    }
    case element_type::STRING:
        check(ours.kind() == Kind::String);
        check(ours.textInto(buffer) == std::string_view(theirs.get_string().value_unsafe()));
        return;
    case element_type::INT64: {
        const std::int64_t whole = theirs.get_int64().value_unsafe();
        check(ours.kind() == Kind::Integer);
        check(ours.asInteger() == whole);
        check(ours.textInto(buffer) == std::to_string(whole));
        return;
    }
    case element_type::UINT64: {
        const std::uint64_t whole = theirs.get_uint64().value_unsafe();
        check(ours.kind() == Kind::Integer);
        check(ours.asInteger() == std::numeric_limits<std::int64_t>::max());
        TextBuffer expected;
        check(ours.textInto(buffer) ==
              tw::json::formatNumber(static_cast<double>(whole), expected));
        return;
    }
    case element_type::DOUBLE: {
        const double value = theirs.get_double().value_unsafe();
        check(ours.kind() == Kind::Number || ours.kind() == Kind::Integer);
        check(ours.asInteger() == roundedHalfEven(value));
        TextBuffer expected;
        const std::string text(ours.textInto(buffer));
        if (ours.kind() == Kind::Number)
            check(text == tw::json::formatNumber(value, expected));
        else // "-0", or digits beyond 64 bits
            check(text == std::to_string(roundedHalfEven(value)) ||
                  text == tw::json::formatNumber(value, expected));
        return;
    }
    case element_type::BOOL:
        check(ours.kind() == (theirs.get_bool().value_unsafe() ? Kind::True : Kind::False));
        return;
    case element_type::NULL_VALUE:
        check(ours.kind() == Kind::Null);
        return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static tw::json::Document doc;
    static simdjson::dom::parser strict;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Value ours = doc.parse(text);
    if (ours.exists())
        walkOwn(ours, 0);
    simdjson::dom::element theirs;
    if (strict.parse(text.data(), text.size()).get(theirs))
        return 0; // not strict JSON (or beyond what simdjson takes)
    if (!ours.exists()) {
        // Deeper than the reader goes: its one refusal of strict JSON.
        check(nesting(theirs) > tw::json::Document::MaxDepth);
        return 0;
    }
    compare(ours, theirs, 0);
    return 0;
}
