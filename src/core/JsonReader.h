// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A lenient JSON reader for the trade stream: reads one value from the start
// of a text and ignores what follows. Besides standard JSON it accepts
// single-quoted strings and unquoted member names. A Document is meant to be
// reused: after the first messages, parsing allocates nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tw::json {

// Using a value that is not there (or not of the kind asked for).
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Kind : std::uint8_t { Null, False, True, Integer, Number, String, Array, Object };

// Room for any number or literal written as text.
struct TextBuffer {
    std::array<char, 64> chars{};
};

class Document;
class ArrayRange;

// A handle on one value of a Document, or no value. Valid until the
// Document parses again.
class Value {
public:
    Value() = default;

    bool exists() const { return doc_ != nullptr; }
    inline Kind kind() const;

    // The member table: throws when this is no value or not an object.
    bool hasMember(std::string_view name) const;
    // No value when the member is missing or this is not an object.
    inline Value member(std::string_view name) const;
    // The member as text, empty when missing; throws when this is no object.
    std::string_view memberText(std::string_view name, TextBuffer& buffer) const;

    // Whole number: fractions rounded half to even, text holding a plain
    // integer gives it (other text 0), true 1, false 0. Throws on no value.
    std::int64_t asInteger() const;
    // Text: strings as they are, numbers as digits (up to four decimals in
    // shortest fixed form, otherwise 15 significant digits). Throws on no value.
    std::string_view textInto(TextBuffer& buffer) const;
    std::string asText() const;

    // The elements of an array, in order; throws when this is not an array.
    ArrayRange elements() const;

private:
    friend class Document;
    friend class ArrayRange;
    Value(const Document* doc, std::uint32_t index) : doc_(doc), index_(index) {}
    void require() const {
        if (!doc_)
            throwNoValue();
    }
    [[noreturn]] static void throwNoValue();

    const Document* doc_ = nullptr;
    std::uint32_t index_ = 0;
};

class ArrayRange {
public:
    class iterator {
    public:
        Value operator*() const { return Value(doc_, index_); }
        iterator& operator++();
        bool operator!=(const iterator& other) const { return index_ != other.index_; }
        bool operator==(const iterator& other) const { return index_ == other.index_; }

    private:
        friend class ArrayRange;
        iterator(const Document* doc, std::uint32_t index) : doc_(doc), index_(index) {}
        const Document* doc_;
        std::uint32_t index_;
    };
    iterator begin() const { return {doc_, first_}; }
    iterator end() const { return {doc_, end_}; }

private:
    friend class Value;
    ArrayRange(const Document* doc, std::uint32_t first, std::uint32_t end)
        : doc_(doc), first_(first), end_(end) {}
    const Document* doc_;
    std::uint32_t first_;
    std::uint32_t end_;
};

class Document {
public:
    // Deeper nesting than this is not a well-formed value here.
    static constexpr int MaxDepth = 512;

    // Reads one value from the start of text (leading white space allowed).
    // No value when the text does not start with a well-formed value. The
    // text must outlive the values read from it.
    Value parse(std::string_view text);

private:
    friend class Value;
    friend class ArrayRange;

    struct Node {
        Kind kind;
        bool keyInArena;
        bool textInArena;
        std::uint32_t end; // index of the node after this one's subtree
        std::uint32_t keyOffset;
        std::uint32_t keyLength;
        std::uint32_t textOffset;
        std::uint32_t textLength;
    };

    class Parser;

    std::string_view key(const Node& node) const {
        return {(node.keyInArena ? arena_.data() : source_.data()) + node.keyOffset,
                node.keyLength};
    }
    std::string_view text(const Node& node) const {
        return {(node.textInArena ? arena_.data() : source_.data()) + node.textOffset,
                node.textLength};
    }
    std::uint32_t findMember(std::uint32_t object, std::string_view name) const;

    std::string_view source_;
    // Grown, never shrunk: the nodes of the last parse are the first count_.
    std::vector<Node> nodes_;
    std::uint32_t count_ = 0;
    std::string arena_; // decoded strings that held escapes
    // The last lookup, so that asking an object for the same member again
    // (the trade reader reads "price" up to five times) does not scan again.
    static constexpr std::uint32_t NoLookup = ~std::uint32_t{0};
    mutable std::uint32_t lookupObject_ = NoLookup;
    mutable std::uint32_t lookupFound_ = 0; // 0: missing (the root is no member)
    mutable std::uint32_t lookupLength_ = 0;
    mutable std::array<char, 24> lookupName_{};
};

inline Kind Value::kind() const {
    require();
    return doc_->nodes_[index_].kind;
}

inline Value Value::member(std::string_view name) const {
    if (!doc_ || doc_->nodes_[index_].kind != Kind::Object)
        return {};
    const std::uint32_t found = doc_->findMember(index_, name);
    return found == 0 || doc_->nodes_[found].kind == Kind::Null ? Value() : Value(doc_, found);
}

// Text of a number as the reader writes it (see Value::textInto).
std::string_view formatNumber(double value, TextBuffer& buffer);

// A plain decimal ("-65114.25", also "5." and ".5") of at most 15 digits,
// rounded as std::from_chars rounds it, without the library call. Nothing
// for any other text, which std::from_chars may still read.
std::optional<double> plainDecimal(std::string_view text);

} // namespace tw::json
