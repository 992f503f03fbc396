/*
 * Turns JSON text into a flat array of nodes and answers lookups on it by index. Parser walks the
 * text once by recursive descent and pushes a value's node before its children, so a subtree is
 * one contiguous run and end is the index just past it. Nodes hold offsets, either into the
 * caller's text or into the arena where strings with escapes are decoded; numbers stay text until
 * asked for. Value and ArrayRange then step from sibling to sibling through end.
 */
#include "JsonReader.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace tw::json {

namespace {

constexpr bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool isNameChar(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Writes one to four bytes without a bounds check, so the caller must guarantee the room. U+00E9
// takes the second branch and becomes C3 A9.
char* appendUtf8(char* out, std::uint32_t cp) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// from_chars leaves value untouched on a range error, so the result is chosen from the text: 1e999
// gives infinity and -1e-999 gives negative zero.
double toDouble(std::string_view digits) {
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too large in magnitude (or too small: then it is zero for our purposes).
        const bool negative = !digits.empty() && digits.front() == '-';
        const auto e = digits.find_first_of("eE");
        const bool tiny =
            e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-';
        if (tiny)
            return negative ? -0.0 : 0.0;
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    }
    return value;
}

// Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. NaN gives 0.
std::int64_t roundHalfEven(double value) {
    if (std::isnan(value))
        return 0;
    // nearbyint follows the default rounding mode: to nearest, ties to even.
    const double rounded = std::nearbyint(value);
    // As a double this literal is 2^63, one past the largest int64, so the test must be >=.
    // Casting an out-of-range double is undefined, which is why both limits are handled before the
    // cast.
    if (rounded >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (rounded <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

// The first quote or backslash from p on (end when none), eight bytes at a time.
const char* findQuoteOrEscape(const char* p, const char* end, char quote) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const std::uint64_t quotes = ones * static_cast<unsigned char>(quote);
    const std::uint64_t escapes = ones * static_cast<unsigned char>('\\');
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        // XOR turns each matching byte into zero, and subtracting ones then sets that byte's high
        // bit. A borrow can raise false hits only above a true one.
        const std::uint64_t x = word ^ quotes;
        const std::uint64_t y = word ^ escapes;
        // A high bit for each zero byte (the lowest one is always exact).
        const std::uint64_t hits = (((x - ones) & ~x) | ((y - ones) & ~y)) & highs;
        // On a little-endian machine the lowest set bit belongs to the first matching byte: for
        // ab"cdefg it is bit 23, and 23 >> 3 gives 2.
        if (hits)
            return p + (__builtin_ctzll(hits) >> 3);
        p += 8;
    }
    while (p != end && *p != quote && *p != '\\')
        ++p;
    return p;
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.empty() || (a.front() == b.front() &&
                                                  std::memcmp(a.data(), b.data(), a.size()) == 0));
}

// Succeeds only if the whole text is one int64: 12 and -7 do, while 12a, +12, a leading space or
// an overflow give nullopt and leave the fallback to the caller.
std::optional<std::int64_t> plainInteger(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last)
        return std::nullopt;
    return value;
}

} // namespace

// Tries the shortest fixed form that reads back to the same double, and takes 15 significant
// digits when that has over four decimals or does not fit. So 0.25 stays 0.25, while 0.00001 has
// five decimals and becomes 1e-05. The result points into buffer.
std::string_view formatNumber(double value, TextBuffer& buffer) {
    char* first = buffer.chars.data();
    char* last = first + buffer.chars.size();
    if (std::isfinite(value) && std::fabs(value) < 1e15) {
        const auto fixed = std::to_chars(first, last, value, std::chars_format::fixed);
        if (fixed.ec == std::errc()) {
            const std::string_view text(first, static_cast<std::size_t>(fixed.ptr - first));
            const auto dot = text.find('.');
            if (dot == std::string_view::npos || text.size() - dot - 1 <= 4)
                return text;
        }
    }
    const auto general = std::to_chars(first, last, value, std::chars_format::general, 15);
    return {first, static_cast<std::size_t>(general.ptr - first)};
}

// One pass over the text, one node per value, in document order.
class Document::Parser {
public:
    Parser(Document& doc, std::string_view text)
        : doc_(doc), begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    bool run() {
        skipSpace();
        return value(0, NoKey);
    }

private:
    // A string's place: offset (bits 0-31), length (32-62), in the arena (63).
    // One word, so that it travels in a register (a struct here went
    // through memory and stalled the store-to-load forwarding).
    using Span = std::uint64_t;
    // Cannot collide with a real span, whose offset stays below 2^31 because parse refuses longer
    // text.
    static constexpr Span NoString = ~Span{0};
    // The same bits as an empty span at offset 0, so the root and array elements simply get an
    // empty key.
    static constexpr Span NoKey = 0;
    static Span span(std::uint32_t offset, std::uint32_t length, bool inArena) {
        return offset | (Span{length} << 32) | (inArena ? Span{1} << 63 : 0);
    }

    void skipSpace() {
        while (p_ != end_ && isSpace(*p_))
            ++p_;
    }
    std::uint32_t offsetOf(const char* at) const { return static_cast<std::uint32_t>(at - begin_); }

    // Adds a node as a leaf: end is index + 1 until close moves it past the children. Callers keep
    // the index, not a reference, across nested values, because a later push_back can move the
    // nodes.
    std::uint32_t push(Kind kind, Span key) {
        const auto index = static_cast<std::uint32_t>(doc_.nodes_.size());
        doc_.nodes_.push_back({kind, (key >> 63) != 0, false, index + 1,
                               static_cast<std::uint32_t>(key),
                               static_cast<std::uint32_t>((key >> 32) & 0x7FFFFFFF), 0, 0});
        return index;
    }

    // depth is the number of enclosing containers. A failure may leave p_ and the nodes half way;
    // the callers pass it up and parse drops the nodes.
    bool value(int depth, Span key) {
        if (p_ == end_)
            return false;
        switch (*p_) {
        case '{':
            return object(depth, key);
        case '[':
            return array(depth, key);
        case '"':
        case '\'': {
            const std::uint32_t index = push(Kind::String, key);
            const Span text = string();
            if (text == NoString)
                return false;
            Node& node = doc_.nodes_[index];
            node.textOffset = static_cast<std::uint32_t>(text);
            node.textLength = static_cast<std::uint32_t>((text >> 32) & 0x7FFFFFFF);
            node.textInArena = (text >> 63) != 0;
            return true;
        }
        case 't':
            return literal("true", Kind::True, key);
        case 'f':
            return literal("false", Kind::False, key);
        case 'n':
            return literal("null", Kind::Null, key);
        default:
            return number(key);
        }
    }

    // What follows the word is not looked at. Inside a container trueish still fails, since the
    // caller then expects a comma or a closing bracket.
    bool literal(std::string_view word, Kind kind, Span key) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() ||
            std::memcmp(p_, word.data(), word.size()) != 0)
            return false;
        const std::uint32_t index = push(kind, key);
        doc_.nodes_[index].textOffset = offsetOf(p_);
        doc_.nodes_[index].textLength = static_cast<std::uint32_t>(word.size());
        p_ += word.size();
        return true;
    }

    // Checks the shape only and leaves conversion to the accessors. Digits are required before and
    // after a point and in an exponent, so .5, 1. and 1e fail, while leading zeros as in 007 pass.
    bool number(Span key) {
        const char* start = p_;
        if (p_ != end_ && *p_ == '-')
            ++p_;
        const char* digits = p_;
        while (p_ != end_ && isDigit(*p_))
            ++p_;
        if (p_ == digits)
            return false;
        // Set by spelling, not by value: 1.0 and 1e3 become Kind::Number, and asInteger goes
        // through a double for them.
        bool integral = true;
        if (p_ != end_ && *p_ == '.') {
            integral = false;
            ++p_;
            const char* fraction = p_;
            while (p_ != end_ && isDigit(*p_))
                ++p_;
            if (p_ == fraction)
                return false;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            integral = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-'))
                ++p_;
            const char* exponent = p_;
            while (p_ != end_ && isDigit(*p_))
                ++p_;
            if (p_ == exponent)
                return false;
        }
        const std::uint32_t index = push(integral ? Kind::Integer : Kind::Number, key);
        doc_.nodes_[index].textOffset = offsetOf(start);
        doc_.nodes_[index].textLength = static_cast<std::uint32_t>(p_ - start);
        return true;
    }

    // A quoted string; p_ on the opening quote.
    Span string() {
        constexpr Span failed = NoString;
        const char quote = *p_++;
        const char* start = p_;
        p_ = findQuoteOrEscape(p_, end_, quote);
        if (p_ == end_)
            return failed;
        if (*p_ == quote) {
            const Span out = span(offsetOf(start), static_cast<std::uint32_t>(p_ - start), false);
            ++p_;
            return out;
        }
        // Escapes: decode into the arena, which is as long as the text.
        char* const outStart = doc_.arena_.data() + arenaUsed_;
        char* out_ = outStart;
        // The part before the first backslash is copied as it is. The writes need no bounds check:
        // each escape decodes to fewer bytes than it takes, so all decoded strings together never
        // exceed the text read so far.
        std::memcpy(out_, start, static_cast<std::size_t>(p_ - start));
        out_ += p_ - start;
        while (p_ != end_ && *p_ != quote) {
            if (*p_ != '\\') {
                *out_++ = *p_++;
                continue;
            }
            if (++p_ == end_)
                return failed;
            const char c = *p_++;
            switch (c) {
            case '"':
            case '\\':
            case '/':
            case '\'':
                *out_++ = c;
                break;
            case 'b':
                *out_++ = '\b';
                break;
            case 'f':
                *out_++ = '\f';
                break;
            case 'n':
                *out_++ = '\n';
                break;
            case 'r':
                *out_++ = '\r';
                break;
            case 't':
                *out_++ = '\t';
                break;
            case 'u': {
                std::uint32_t cp = 0;
                if (!hex4(cp))
                    return failed;
                if (cp >= 0xD800 && cp <= 0xDBFF && end_ - p_ >= 6 && p_[0] == '\\' &&
                    p_[1] == 'u') {
                    // If the next escape is no low surrogate, p_ goes back so the main loop reads
                    // that escape again by itself, and the first half becomes U+FFFD.
                    const char* save = p_;
                    p_ += 2;
                    std::uint32_t low = 0;
                    if (hex4(low) && low >= 0xDC00 && low <= 0xDFFF)
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    else
                        p_ = save;
                }
                if (cp >= 0xD800 && cp <= 0xDFFF)
                    cp = 0xFFFD; // a lone surrogate
                // Never longer than the six bytes of its escape.
                out_ = appendUtf8(out_, cp);
                break;
            }
            default:
                return failed;
            }
        }
        if (p_ == end_)
            return failed;
        ++p_;
        const Span out = span(static_cast<std::uint32_t>(arenaUsed_),
                              static_cast<std::uint32_t>(out_ - outStart), true);
        // Moving arenaUsed_ keeps later strings from overwriting this one.
        arenaUsed_ += static_cast<std::size_t>(out_ - outStart);
        return out;
    }

    // On a bad digit p_ is left in the middle, so a caller that carries on must restore it.
    bool hex4(std::uint32_t& cp) {
        if (end_ - p_ < 4)
            return false;
        cp = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hexValue(*p_++);
            if (h < 0)
                return false;
            cp = (cp << 4) | static_cast<std::uint32_t>(h);
        }
        return true;
    }

    // A quoted name may be empty, a bare one not; that is what rejects {,} and the trailing comma
    // in {a:1,}.
    bool memberName(Span& key) {
        if (p_ == end_)
            return false;
        if (*p_ == '"' || *p_ == '\'') {
            key = string();
            return key != NoString;
        }
        const char* start = p_;
        while (p_ != end_ && isNameChar(*p_))
            ++p_;
        if (p_ == start)
            return false;
        key = span(offsetOf(start), static_cast<std::uint32_t>(p_ - start), false);
        return true;
    }

    bool object(int depth, Span key) {
        // Objects and arrays recurse through value(), so this limit also bounds the call stack.
        // With MaxDepth at 512, the 513th nested bracket fails.
        if (depth >= MaxDepth)
            return false;
        const std::uint32_t index = push(Kind::Object, key);
        const char* start = p_++;
        skipSpace();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
        } else {
            for (;;) {
                Span name = NoKey;
                if (!memberName(name))
                    return false;
                skipSpace();
                if (p_ == end_ || *p_ != ':')
                    return false;
                ++p_;
                skipSpace();
                if (!value(depth + 1, name))
                    return false;
                skipSpace();
                if (p_ == end_)
                    return false;
                if (*p_ == ',') {
                    ++p_;
                    skipSpace();
                    continue;
                }
                if (*p_ != '}')
                    return false;
                ++p_;
                break;
            }
        }
        close(index, start);
        return true;
    }

    bool array(int depth, Span key) {
        if (depth >= MaxDepth)
            return false;
        const std::uint32_t index = push(Kind::Array, key);
        const char* start = p_++;
        skipSpace();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
        } else {
            for (;;) {
                // Elements get no name. After a comma a value must follow, so [1,] fails when
                // value() meets the bracket and number() finds no digit.
                if (!value(depth + 1, NoKey))
                    return false;
                skipSpace();
                if (p_ == end_)
                    return false;
                if (*p_ == ',') {
                    ++p_;
                    skipSpace();
                    continue;
                }
                if (*p_ != ']')
                    return false;
                ++p_;
                break;
            }
        }
        close(index, start);
        return true;
    }

    // Runs after the last child, so the node count is the index just past the subtree. For
    // {"a":[1,2],"b":3} the array is node 1 and its end is 4, where b sits; the object's end is 5.
    void close(std::uint32_t index, const char* start) {
        Node& node = doc_.nodes_[index];
        node.end = static_cast<std::uint32_t>(doc_.nodes_.size());
        node.textOffset = offsetOf(start);
        node.textLength = static_cast<std::uint32_t>(p_ - start);
    }

    Document& doc_;
    const char* begin_;
    const char* p_;
    const char* end_;
    std::size_t arenaUsed_ = 0;
};

Value Document::parse(std::string_view text) {
    nodes_.clear();
    source_ = text;
    if (text.size() > 0x7FFFFFFF) // lengths are kept in 31 bits
        return {};
    // Sized before parsing and never during it, because string() writes through a raw pointer into
    // the arena.
    if (arena_.size() < text.size())
        arena_.resize(text.size());
    Parser parser(*this, text);
    if (!parser.run()) {
        nodes_.clear();
        return {};
    }
    return Value(this, 0);
}

void Value::require() const {
    if (!doc_)
        throw Error("no value");
}

Kind Value::kind() const {
    require();
    return doc_->nodes_[index_].kind;
}

// A member whose value is null counts as present here, while member() gives no value for it, so
// the two can disagree on the same name.
bool Value::hasMember(std::string_view name) const {
    require();
    const auto& nodes = doc_->nodes_;
    if (nodes[index_].kind != Kind::Object)
        throw Error("not an object");
    for (std::uint32_t i = index_ + 1; i < nodes[index_].end; i = nodes[i].end)
        if (sameName(doc_->key(nodes[i]), name))
            return true;
    return false;
}

// Returns no value instead of throwing on a missing step, so calls can be chained and checked once
// at the end. A null member is treated as missing.
Value Value::member(std::string_view name) const {
    if (!doc_)
        return {};
    const auto& nodes = doc_->nodes_;
    if (nodes[index_].kind != Kind::Object)
        return {};
    // With equal names (which JSON leaves open) the first one counts.
    for (std::uint32_t i = index_ + 1; i < nodes[index_].end; i = nodes[i].end)
        if (sameName(doc_->key(nodes[i]), name))
            return nodes[i].kind == Kind::Null ? Value() : Value(doc_, i);
    return {};
}

std::string_view Value::memberText(std::string_view name, TextBuffer& buffer) const {
    require();
    if (doc_->nodes_[index_].kind != Kind::Object)
        throw Error("not an object");
    const Value m = member(name);
    // The view may point into the buffer, the arena or the source text, so use it before any of
    // these changes.
    return m.exists() ? m.textInto(buffer) : std::string_view();
}

std::int64_t Value::asInteger() const {
    require();
    const auto& node = doc_->nodes_[index_];
    const std::string_view text = doc_->text(node);
    switch (node.kind) {
    case Kind::Null:
        throw Error("null value");
    case Kind::False:
        return 0;
    case Kind::True:
        return 1;
    case Kind::Integer:
        // Reading the digits directly keeps all 64 bits, where a double loses precision above
        // 2^53. An integer beyond int64 goes through a double and is clamped: 9223372036854775808
        // gives the int64 maximum.
        if (const auto value = plainInteger(text))
            return *value;
        return roundHalfEven(toDouble(text));
    case Kind::Number:
        return roundHalfEven(toDouble(text));
    case Kind::String:
        return plainInteger(text).value_or(0);
    case Kind::Array:
    case Kind::Object:
        return 0;
    }
    return 0;
}

std::string_view Value::textInto(TextBuffer& buffer) const {
    require();
    const auto& node = doc_->nodes_[index_];
    const std::string_view text = doc_->text(node);
    switch (node.kind) {
    case Kind::Null:
        throw Error("null value");
    case Kind::Integer:
        // Printing the parsed value normalises the spelling: 007 gives 7 and -0 gives 0. Digits
        // beyond int64 go to formatNumber.
        if (const auto value = plainInteger(text)) {
            char* first = buffer.chars.data();
            const auto r = std::to_chars(first, first + buffer.chars.size(), *value);
            return {first, static_cast<std::size_t>(r.ptr - first)};
        }
        return formatNumber(toDouble(text), buffer);
    case Kind::Number:
        return formatNumber(toDouble(text), buffer);
    // Booleans and strings return their own text, arrays and objects their raw JSON including the
    // brackets.
    default:
        return text;
    }
}

std::string Value::asText() const {
    TextBuffer buffer;
    return std::string(textInto(buffer));
}

// The range is half-open, and for an empty array both ends are equal. Null elements are yielded as
// existing values of Kind::Null.
ArrayRange Value::elements() const {
    require();
    const auto& node = doc_->nodes_[index_];
    if (node.kind != Kind::Array)
        throw Error("not an array");
    return ArrayRange(doc_, index_ + 1, node.end);
}

// Skips whatever is nested in the current element. The last element's end equals the array's end,
// so the iterator lands exactly on end().
ArrayRange::iterator& ArrayRange::iterator::operator++() {
    index_ = doc_->nodes_[index_].end;
    return *this;
}

} // namespace tw::json
