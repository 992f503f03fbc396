// SPDX-License-Identifier: GPL-3.0-or-later
#include "JsonReader.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tw::json {

namespace {

// Parses JSON text into a flat array of nodes in document order and answers queries on them
// through light handles. Document::parse resets the per-text state and runs the nested Parser,
// whose recursive value() pushes a node for each value and, on closing a container, records where
// its subtree ends. Strings and numbers stay as slices of the source text; strings with escapes
// are decoded into the document's arena. Numbers are converted when a Value is asked for them,
// with short digit paths tried before the library conversions. Handles hold a Document pointer and
// a node index, so the source text and the Document must stay in place while they are used.
constexpr bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
// The characters of an unquoted member name. A digit may also come first, so {1a:2} is accepted.
constexpr bool isNameChar(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}

// The value 0 to 15 of a hex digit in either case, or -1, which hex4 takes as a malformed escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Writes one code point as one to four bytes and returns the new write position. The caller
// provides the room and has already replaced surrogates, which are not checked here. U+20AC takes
// the third branch and becomes E2 82 AC.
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

// A plain decimal ("-65114.25") of at most 15 digits is its digits as a
// whole number over a power of ten: both exact in a double, so the one
// division rounds as a full conversion would. Nothing for other forms.
std::optional<double> simpleDecimal(std::string_view text) {
    // Indexed by the number of decimals, which the limit of 15 digits keeps within the table.
    static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t i = !text.empty() && text.front() == '-' ? 1 : 0;
    const bool negative = i == 1;
    // "-65114.25" gathers mantissa 6511425 with two decimals, and 6511425 / 100 is negated at the
    // end. Fifteen digits stay below 2^53, so the conversion to double is exact.
    std::int64_t mantissa = 0;
    int digits = 0;
    int decimals = -1;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            // Leading zeros count towards the fifteen as well; a longer text is left to the
            // library conversion.
            if (++digits > 15)
                return std::nullopt;
            mantissa = mantissa * 10 + (c - '0');
            // Stays at -1 until the point is seen, which also makes a second point fail.
            if (decimals >= 0)
                ++decimals;
        } else if (c == '.' && decimals < 0) {
            decimals = 0;
        } else {
            return std::nullopt;
        }
    }
    // Rejects the empty text, "-", "." and "-.", which pass the loop without a digit.
    if (digits == 0)
        return std::nullopt;
    const double value = static_cast<double>(mantissa) / powers[decimals < 0 ? 0 : decimals];
    // The sign is applied to the double and not to the integer mantissa, so "-0.0" keeps its
    // negative zero.
    return negative ? -value : value;
}

// Tries the exact short form first and falls back to from_chars for exponents and longer digit
// runs.
double toDouble(std::string_view digits) {
    if (const auto simple = simpleDecimal(digits))
        return *simple;
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars reports both ends of the range with this one code and leaves value untouched, so
    // the sign of the exponent decides: "1e-400" becomes zero and "1e400" infinity, which
    // roundHalfEven then clamps.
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

// Rounds to a whole number, clamping to the 64-bit limits: 2.5 gives 2, 3.5 gives 4. NaN is caught
// first because it fails both range comparisons and would reach the cast.
std::int64_t roundHalfEven(double value) {
    if (std::isnan(value))
        return 0;
    // nearbyint follows the default rounding mode: to nearest, ties to even.
    const double rounded = std::nearbyint(value);
    // The literal has no exact double and rounds up to 2^63, the first value that does not fit.
    // Casting it or anything beyond would be undefined, so the comparison includes equality.
    if (rounded >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (rounded <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

// The first quote or backslash from p on (end when none), sixteen bytes at a
// time where the text has them, then eight.
[[gnu::always_inline]] inline const char* findQuoteOrEscape(const char* p, const char* end,
                                                            char quote) {
#if defined(__SSE2__)
    const __m128i quotes16 = _mm_set1_epi8(quote);
    const __m128i escapes16 = _mm_set1_epi8('\\');
    while (end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // One bit per byte, the lowest for the first character, so counting trailing zeros gives
        // the offset of the first hit.
        const int hits = _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(block, quotes16), _mm_cmpeq_epi8(block, escapes16)));
        if (hits)
            return p + __builtin_ctz(static_cast<unsigned>(hits));
        p += 16;
    }
#endif
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const std::uint64_t quotes = ones * static_cast<unsigned char>(quote);
    const std::uint64_t escapes = ones * static_cast<unsigned char>('\\');
    while (end - p >= 8) {
        std::uint64_t word;
        // Copied instead of read through a cast pointer, since p may have any alignment.
        std::memcpy(&word, p, 8);
        // XOR turns a matching byte into zero, which the subtraction below detects by its borrow.
        const std::uint64_t x = word ^ quotes;
        const std::uint64_t y = word ^ escapes;
        // A high bit for each zero byte (the lowest one is always exact).
        const std::uint64_t hits = (((x - ones) & ~x) | ((y - ones) & ~y)) & highs;
        if (hits)
            return p + (__builtin_ctzll(hits) >> 3);
        p += 8;
    }
    // Handles the last seven bytes or fewer without reading past end.
    while (p != end && *p != quote && *p != '\\')
        ++p;
    return p;
}

// Member names are short: a byte loop beats a library call.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Eight digits at once (little-endian loads), or nothing when the eight
// bytes are not all digits.
std::optional<std::uint64_t> eightDigits(const char* p) {
    // The caller guarantees eight readable bytes at p.
    std::uint64_t chunk;
    std::memcpy(&chunk, p, 8);
    constexpr std::uint64_t zeros = 0x3030303030303030ull;
    constexpr std::uint64_t highNibbles = 0xF0F0F0F0F0F0F0F0ull;
    // The first test admits 0x30 to 0x3F. Adding 6 then pushes 0x3A to 0x3F out of the 0x30 row,
    // so only '0' to '9' pass both. No byte carries into its neighbour, because the second test is
    // evaluated only after the first has passed.
    if ((chunk & highNibbles) != zeros || ((chunk + 0x0606060606060606ull) & highNibbles) != zeros)
        return std::nullopt;
    chunk -= zeros;
    // Joins neighbours in three steps: "12345678" becomes 12, 34, 56, 78, then 1234, 5678, then
    // 12345678. The first character sits in the lowest byte, so the lower lane is the one
    // multiplied; the masks drop the sums that straddle two pairs.
    chunk = (chunk * 10 + (chunk >> 8)) & 0x00FF00FF00FF00FFull;
    chunk = (chunk * 100 + (chunk >> 16)) & 0x0000FFFF0000FFFFull;
    return (chunk * 10000 + (chunk >> 32)) & 0xFFFFFFFFull;
}

// Reads an optional minus and digits filling the whole text; spaces, a plus sign, a fraction or a
// value outside 64 bits give nothing.
std::optional<std::int64_t> plainInteger(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    const std::size_t digits = text.size() - (negative ? 1 : 0);
    if (digits >= 1 && digits <= 18) {
        // Eighteen digits cannot overflow: the common case without a library call.
        std::int64_t value = 0;
        std::size_t i = negative ? 1 : 0;
        if constexpr (std::endian::native == std::endian::little) {
            // "-1234567890" takes 12345678 in one step and leaves 9 and 0 to the byte loop below.
            // Other byte orders use that loop for all digits.
            for (; text.size() - i >= 8; i += 8) {
                const auto eight = eightDigits(text.data() + i);
                if (!eight)
                    return std::nullopt;
                value = value * 100000000 + static_cast<std::int64_t>(*eight);
            }
        }
        for (; i < text.size(); ++i) {
            if (!isDigit(text[i]))
                return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return negative ? -value : value;
    }
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    // Nineteen digits or more may still fit, which from_chars checks. A lone "-" also arrives here
    // and fails; comparing ptr with last rejects trailing characters.
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last)
        return std::nullopt;
    return value;
}

// Whether a plain integer's digits are those its value is written with:
// no leading zero, no "-0".
bool writtenAsItsValue(std::string_view digits) {
    // The text must not be empty. "0" and "-5" pass, "007" and "-0" do not.
    const std::size_t first = digits.front() == '-' ? 1 : 0;
    return digits[first] != '0' || digits.size() == 1;
}

// Whether the text of a number with a fraction is already what formatNumber
// writes for it: a plain decimal of at most 15 significant digits, no
// exponent, no leading zero in the whole part, no trailing zero in the
// fraction, and below 1e-4 only with at most four decimals. Such a decimal
// is the one the double reads back as, so both the shortest fixed form (up
// to four decimals) and the 15-digit general form (which keeps fixed
// notation down to 1e-4) write these very characters again.
bool writtenAsItsText(std::string_view text) {
    std::size_t i = text.front() == '-' ? 1 : 0;
    const std::size_t whole = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    const std::size_t wholeDigits = i - whole;
    if (wholeDigits == 0 || (wholeDigits > 1 && text[whole] == '0') || i == text.size() ||
        text[i] != '.')
        return false;
    const std::size_t fraction = ++i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    const std::size_t decimals = i - fraction;
    if (i != text.size() || decimals < 1 || text.back() == '0')
        return false;
    std::size_t significant = wholeDigits + decimals;
    if (text[whole] == '0') {
        std::size_t zeros = 0;
        // Ends inside the text, because a fraction ending in '0' was turned away above.
        while (text[fraction + zeros] == '0')
            ++zeros;
        if (decimals > 4 && zeros > 3)
            return false; // general form writes it with an exponent
        // Zeros before the first other digit are not significant: "0.00125" has five decimals, two
        // of them leading zeros, and so three significant digits.
        significant = decimals - zeros;
    }
    return significant <= 15;
}

} // namespace

// Tries the shortest fixed text first and keeps it with up to four decimals; otherwise rounds to
// 15 significant digits. 1234.5 stays "1234.5", while 0.1 + 0.2, whose shortest form has 17
// decimals, comes out as "0.3". The result points into buffer and is valid only as long as the
// buffer is unchanged.
std::string_view formatNumber(double value, TextBuffer& buffer) {
    char* first = buffer.chars.data();
    char* last = first + buffer.chars.size();
    if (std::isfinite(value) && std::fabs(value) < 1e15) {
        const auto fixed = std::to_chars(first, last, value, std::chars_format::fixed);
        // A very small value such as 1e-300 needs more characters than the buffer has in fixed
        // form; it then falls through to the general form.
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

std::optional<double> plainDecimal(std::string_view text) {
    return simpleDecimal(text);
}

// One pass over the text, one node per value, in document order. The read
// position travels as an argument and a result (nullptr: not well formed),
// so that it stays in a register instead of going through memory.
class Document::Parser {
public:
    Parser(Document& doc, std::string_view text)
        : doc_(doc), begin_(text.data()), end_(text.data() + text.size()),
          nodes_(doc.nodes_.data()), capacity_(static_cast<std::uint32_t>(doc.nodes_.size())) {}

    bool run() {
        // The root is pushed first and so gets index 0. Text after it is not looked at.
        const bool ok = value(skipSpace(begin_), 0, NoKey) != nullptr;
        // A failed parse leaves nodes behind in the vector, but none of them are counted.
        doc_.count_ = ok ? count_ : 0;
        return ok;
    }

private:
    // A string's place: offset (bits 0-31), length (32-62), in the arena (63).
    using Span = std::uint64_t;
    static constexpr Span NoKey = 0;
    static Span span(std::uint32_t offset, std::uint32_t length, bool inArena) {
        // The three parts cannot overlap, because parse() refuses texts whose lengths need more
        // than 31 bits.
        return offset | (Span{length} << 32) | (inArena ? Span{1} << 63 : 0);
    }

    const char* skipSpace(const char* p) const {
        while (p != end_ && isSpace(*p))
            ++p;
        return p;
    }
    std::uint32_t offsetOf(const char* at) const { return static_cast<std::uint32_t>(at - begin_); }

    // Appends a node and returns its index. The index, not a pointer, is what callers may keep,
    // since a later push can move the array.
    std::uint32_t push(Kind kind, Span key, std::uint32_t textOffset, std::uint32_t textLength,
                       bool textInArena = false) {
        if (count_ == capacity_) [[unlikely]]
            grow();
        const std::uint32_t index = count_++;
        // The end is set to the next index, which is right for a value without children; close()
        // corrects it for containers.
        nodes_[index] = {kind,
                         (key >> 63) != 0,
                         textInArena,
                         index + 1,
                         static_cast<std::uint32_t>(key),
                         static_cast<std::uint32_t>((key >> 32) & 0x7FFFFFFF),
                         textOffset,
                         textLength};
        return index;
    }

    void grow() {
        // Starts at 256 nodes and doubles. The vector's size serves as capacity and stays for the
        // next parse, so the cached pointer and capacity must be refreshed after each resize.
        doc_.nodes_.resize(std::max<std::size_t>(256, doc_.nodes_.size() * 2));
        nodes_ = doc_.nodes_.data();
        capacity_ = static_cast<std::uint32_t>(doc_.nodes_.size());
    }

    // Dispatches on the first character and returns the position after the value, or nullptr. The
    // key of an object member is passed down so that it lands in the value's own node; array
    // elements and the root get NoKey.
    const char* value(const char* p, int depth, Span key) {
        if (p == end_)
            return nullptr;
        switch (*p) {
        case '"':
        case '\'': {
            Span text = 0;
            p = string(p, text);
            if (p)
                push(Kind::String, key, static_cast<std::uint32_t>(text),
                     static_cast<std::uint32_t>((text >> 32) & 0x7FFFFFFF), (text >> 63) != 0);
            return p;
        }
        case '{':
            return object(p, depth, key);
        case '[':
            return array(p, depth, key);
        case 't':
            return literal(p, "true", Kind::True, key);
        case 'f':
            return literal(p, "false", Kind::False, key);
        case 'n':
            return literal(p, "null", Kind::Null, key);
        default:
            // Any other character ends up here too and fails in number() for want of a digit.
            return number(p, key);
        }
    }

    template <std::size_t N>
    const char* literal(const char* p, const char (&word)[N], Kind kind, Span key) {
        constexpr std::size_t size = N - 1;
        // The length is checked first so that memcmp stays within the text. What follows the word
        // is left to the caller: a container then demands a comma or its bracket.
        if (static_cast<std::size_t>(end_ - p) < size || std::memcmp(p, word, size) != 0)
            return nullptr;
        push(kind, key, offsetOf(p), static_cast<std::uint32_t>(size));
        return p + size;
    }

    // Past the run of digits from p on; sixteen bytes at once where the text
    // has them, so that the run's length costs no branch per digit.
    const char* digitsFrom(const char* p) const {
#if defined(__SSE2__)
        if (end_ - p >= 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // The comparison is signed, so bytes from 0x80 up count as negative and fall below
            // '0'.
            const __m128i digits = _mm_and_si128(_mm_cmpgt_epi8(block, _mm_set1_epi8('0' - 1)),
                                                 _mm_cmplt_epi8(block, _mm_set1_epi8('9' + 1)));
            // The mask limits the inverted bits to the sixteen bytes loaded; without it the upper
            // bits would be taken for non-digits.
            const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(digits)) & 0xFFFF;
            if (others)
                return p + __builtin_ctz(others);
            p += 16;
        }
#endif
        while (p != end_ && isDigit(*p))
            ++p;
        return p;
    }

    // Checks the form and stores the slice without converting it. Digits are required before the
    // point, after it and in an exponent, so ".5", "5." and "1e" fail; leading zeros pass. A
    // fraction or exponent makes it a Number, even for "1e3".
    const char* number(const char* p, Span key) {
        const char* start = p;
        if (*p == '-')
            ++p;
        const char* digits = p;
        p = digitsFrom(p);
        if (p == digits)
            return nullptr;
        bool integral = true;
        if (p != end_ && *p == '.') {
            integral = false;
            const char* fraction = ++p;
            p = digitsFrom(p);
            if (p == fraction)
                return nullptr;
        }
        if (p != end_ && (*p == 'e' || *p == 'E')) {
            integral = false;
            ++p;
            if (p != end_ && (*p == '+' || *p == '-'))
                ++p;
            const char* exponent = p;
            p = digitsFrom(p);
            if (p == exponent)
                return nullptr;
        }
        push(integral ? Kind::Integer : Kind::Number, key, offsetOf(start),
             static_cast<std::uint32_t>(p - start));
        return p;
    }

    // A quoted string; p on the opening quote. Its place goes to `out`.
    const char* string(const char* p, Span& out) {
        const char quote = *p++;
        const char* start = p;
        p = findQuoteOrEscape(p, end_, quote);
        if (p == end_)
            return nullptr;
        if (*p == quote) [[likely]] {
            // Without escapes the string is a slice of the source, with nothing copied.
            out = span(offsetOf(start), static_cast<std::uint32_t>(p - start), false);
            return p + 1;
        }
        return escaped(start, p, quote, out);
    }

    // The rest of a string that holds escapes, decoded into the arena (which
    // is as long as the text); p on the first backslash.
    const char* escaped(const char* start, const char* p, char quote, Span& span_) {
        // Decoding never lengthens a string, so all decoded strings together fit in an arena of
        // the text's length. It needs no growth during the parse, which keeps earlier offsets and
        // this pointer valid.
        char* const outStart = doc_.arena_.data() + arenaUsed_;
        char* out = outStart;
        std::memcpy(out, start, static_cast<std::size_t>(p - start));
        out += p - start;
        while (p != end_ && *p != quote) {
            if (*p != '\\') {
                const char* run = findQuoteOrEscape(p, end_, quote);
                std::memcpy(out, p, static_cast<std::size_t>(run - p));
                out += run - p;
                p = run;
                continue;
            }
            // A backslash as the last character has nothing to escape.
            if (++p == end_)
                return nullptr;
            const char c = *p++;
            switch (c) {
            case '"':
            case '\\':
            case '/':
            case '\'':
                *out++ = c;
                break;
            case 'b':
                *out++ = '\b';
                break;
            case 'f':
                *out++ = '\f';
                break;
            case 'n':
                *out++ = '\n';
                break;
            case 'r':
                *out++ = '\r';
                break;
            case 't':
                *out++ = '\t';
                break;
            case 'u': {
                std::uint32_t cp = 0;
                if (!hex4(p, cp))
                    return nullptr;
                p += 4;
                if (cp >= 0xD800 && cp <= 0xDBFF && end_ - p >= 6 && p[0] == '\\' && p[1] == 'u') {
                    std::uint32_t low = 0;
                    if (hex4(p + 2, low) && low >= 0xDC00 && low <= 0xDFFF) {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        p += 6;
                    }
                }
                if (cp >= 0xD800 && cp <= 0xDFFF)
                    cp = 0xFFFD; // a lone surrogate
                // Never longer than the six bytes of its escape.
                out = appendUtf8(out, cp);
                break;
            }
            default:
                // An unknown escape fails the whole parse instead of being kept as text.
                return nullptr;
            }
        }
        if (p == end_)
            return nullptr;
        span_ = span(static_cast<std::uint32_t>(arenaUsed_),
                     static_cast<std::uint32_t>(out - outStart), true);
        // Claimed only once the closing quote is found, so the next decoded string starts right
        // after this one.
        arenaUsed_ += static_cast<std::size_t>(out - outStart);
        return p + 1;
    }

    // Four hex digits from p on.
    bool hex4(const char* p, std::uint32_t& cp) const {
        if (end_ - p < 4)
            return false;
        cp = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hexValue(p[i]);
            if (h < 0)
                return false;
            cp = (cp << 4) | static_cast<std::uint32_t>(h);
        }
        return true;
    }

    // Reads a quoted or bare name into key. A quoted name with escapes lies in the arena, which
    // the key's top bit records.
    const char* memberName(const char* p, Span& key) {
        if (p == end_)
            return nullptr;
        if (*p == '"' || *p == '\'') [[likely]]
            return string(p, key);
        const char* start = p;
        while (p != end_ && isNameChar(*p))
            ++p;
        if (p == start)
            return nullptr;
        key = span(offsetOf(start), static_cast<std::uint32_t>(p - start), false);
        return p;
    }

    const char* object(const char* p, int depth, Span key) {
        // Bounds the recursion through value(), object() and array(), so deeply nested input fails
        // instead of exhausting the stack.
        if (depth >= MaxDepth)
            return nullptr;
        const char* start = p;
        // Pushed before its members, so the subtree follows directly after it; end and text length
        // are filled in by close().
        const std::uint32_t index = push(Kind::Object, key, offsetOf(start), 0);
        p = skipSpace(p + 1);
        if (p != end_ && *p == '}')
            return close(index, start, p + 1);
        for (;;) {
            Span name = NoKey;
            p = memberName(p, name);
            if (!p)
                return nullptr;
            p = skipSpace(p);
            if (p == end_ || *p != ':')
                return nullptr;
            p = value(skipSpace(p + 1), depth + 1, name);
            if (!p)
                return nullptr;
            p = skipSpace(p);
            if (p == end_)
                return nullptr;
            if (*p == ',') {
                // Goes back to expecting a name, so a trailing comma as in {"a":1,} is not
                // accepted.
                p = skipSpace(p + 1);
                continue;
            }
            if (*p != '}')
                return nullptr;
            return close(index, start, p + 1);
        }
    }

    const char* array(const char* p, int depth, Span key) {
        if (depth >= MaxDepth)
            return nullptr;
        const char* start = p;
        const std::uint32_t index = push(Kind::Array, key, offsetOf(start), 0);
        p = skipSpace(p + 1);
        if (p != end_ && *p == ']')
            return close(index, start, p + 1);
        for (;;) {
            // A closing bracket after a comma reaches value() and fails there, so [1,] is not well
            // formed.
            p = value(p, depth + 1, NoKey);
            if (!p)
                return nullptr;
            p = skipSpace(p);
            if (p == end_)
                return nullptr;
            if (*p == ',') {
                p = skipSpace(p + 1);
                continue;
            }
            if (*p != ']')
                return nullptr;
            return close(index, start, p + 1);
        }
    }

    // The container's subtree and text end here; p just past its closing bracket.
    const char* close(std::uint32_t index, const char* start, const char* p) {
        // Looked up by index here, because pushing the children may have moved the array. For
        // {"a":[1,2],"b":3} the array at index 1 gets end 4, the index of b, and the object gets
        // end 5.
        Node& node = nodes_[index];
        node.end = count_;
        node.textLength = static_cast<std::uint32_t>(p - start);
        return p;
    }

    Document& doc_;
    const char* begin_;
    const char* end_;
    // A copy of the vector's data pointer, renewed by grow().
    Node* nodes_;
    std::uint32_t capacity_;
    std::uint32_t count_ = 0;
    std::size_t arenaUsed_ = 0;
};

Value Document::parse(std::string_view text) {
    count_ = 0;
    // Node indexes repeat from one text to the next, so a remembered lookup would otherwise answer
    // for the new text with the old result.
    lookupObject_ = NoLookup;
    source_ = text;
    if (text.size() > 0x7FFFFFFF) // lengths are kept in 31 bits
        return {};
    // Sized before the Parser starts, since escaped() writes without checking for room.
    if (arena_.size() < text.size())
        arena_.resize(text.size());
    Parser parser(*this, text);
    if (!parser.run())
        return {};
    return Value(this, 0);
}

// With equal names (which JSON leaves open) the first one counts.
std::uint32_t Document::findMember(std::uint32_t object, std::string_view name) const {
    // Names longer than the memo's array are scanned for each time.
    const bool memo = name.size() <= lookupName_.size();
    if (memo && lookupObject_ == object && sameName({lookupName_.data(), lookupLength_}, name))
        return lookupFound_;
    std::uint32_t found = 0;
    const Node* nodes = nodes_.data();
    // Starts at the first child and jumps by end, which passes over nested members: only the
    // object's direct members are compared.
    for (std::uint32_t i = object + 1; i < nodes[object].end; i = nodes[i].end) {
        if (sameName(key(nodes[i]), name)) {
            found = i;
            break;
        }
    }
    if (memo) {
        // Misses are remembered too, with found at 0. This const method writes to the Document, so
        // lookups from several threads need outside locking.
        lookupObject_ = object;
        lookupFound_ = found;
        lookupLength_ = static_cast<std::uint32_t>(name.size());
        if (!name.empty())
            std::memcpy(lookupName_.data(), name.data(), name.size());
    }
    return found;
}

void Value::throwNoValue() {
    throw Error("no value");
}

bool Value::hasMember(std::string_view name) const {
    require();
    if (doc_->nodes_[index_].kind != Kind::Object)
        throw Error("not an object");
    // A member whose value is null counts as present here, whereas member() returns no value for
    // it.
    return doc_->findMember(index_, name) != 0;
}

std::string_view Value::memberText(std::string_view name, TextBuffer& buffer) const {
    require();
    // Checked here because member() quietly returns no value for other kinds.
    if (doc_->nodes_[index_].kind != Kind::Object)
        throw Error("not an object");
    const Value m = member(name);
    // A null member gives empty text as well, since member() hides it before textInto() could
    // throw. The view may point into buffer, the source text or the arena.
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
        if (const auto value = plainInteger(text))
            return *value;
        // Digits beyond the 64-bit range go through a double and are clamped:
        // "9223372036854775808" gives the largest 64-bit value.
        return roundHalfEven(toDouble(text));
    case Kind::Number:
        return roundHalfEven(toDouble(text));
    case Kind::String:
        // The whole string must be an integer: "12" gives 12, while "12.5" and " 12" give 0.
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
        if (const auto value = plainInteger(text)) {
            // Returns the source slice when it is already the canonical text; "007" is rewritten
            // as "7" and "-0" as "0".
            if (writtenAsItsValue(text))
                return text;
            char* first = buffer.chars.data();
            const auto r = std::to_chars(first, first + buffer.chars.size(), *value);
            return {first, static_cast<std::size_t>(r.ptr - first)};
        }
        // Too long for 64 bits, so it is written with 15 significant digits, in exponent form.
        return formatNumber(toDouble(text), buffer);
    case Kind::Number:
        // "1.25" is returned as it stands, while "1.50" is converted and written as "1.5".
        if (writtenAsItsText(text))
            return text;
        return formatNumber(toDouble(text), buffer);
    default:
        // Strings come without quotes and with escapes decoded; true and false as their words;
        // arrays and objects as their raw source text, brackets included.
        return text;
    }
}

std::string Value::asText() const {
    TextBuffer buffer;
    // Copied out, because the view may point into the local buffer.
    return std::string(textInto(buffer));
}

ArrayRange Value::elements() const {
    require();
    const auto& node = doc_->nodes_[index_];
    if (node.kind != Kind::Array)
        throw Error("not an array");
    // The first element directly follows the array's node. In an empty array that index equals
    // end, so the range is empty.
    return ArrayRange(doc_, index_ + 1, node.end);
}

ArrayRange::iterator& ArrayRange::iterator::operator++() {
    // Moves past the whole subtree, so a nested array or object counts as one element. After the
    // last element this is the array's own end.
    index_ = doc_->nodes_[index_].end;
    return *this;
}

} // namespace tw::json
