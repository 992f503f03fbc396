/*
 * Reads, edits and writes INI text as a list of lines, each kept with its own line ending, so that
 * text() gives back untouched lines byte for byte. Nothing is indexed: every lookup scans for the
 * section header, then for the key up to the next header, and parses the lines again as it goes.
 * The typed readers all go through value() and fall back to the caller's default. Edits stay in
 * memory until saveIniFile writes the document.
 */
#include "IniFile.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tw {

namespace {

// Returns a view into the same characters, so the result lives only as long as the text passed in.
std::string_view trim(std::string_view s) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Folds only A to Z by hand, so the result does not depend on the locale; other bytes must match
// exactly.
bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

// "[name]" gives name; anything else gives nothing.
std::optional<std::string_view> sectionName(std::string_view line) {
    line = trim(line);
    if (line.size() < 2 || line.front() != '[')
        return std::nullopt;
    // The first ']' ends the name and the rest of the line is ignored: "[ main ] ; note" gives
    // "main".
    const auto close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trim(line.substr(1, close - 1));
}

struct KeyValue {
    std::string_view key;
    std::string_view value;
};

// Comments, headers, blank lines and lines without '=' give nothing, so lookups pass over them.
std::optional<KeyValue> keyValue(std::string_view line) {
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '#' || t.front() == '[')
        return std::nullopt;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    // Only the first '=' splits: "a = b=c" gives the key "a" and the value "b=c". A ';' after the
    // value stays part of it.
    return KeyValue{trim(line.substr(0, eq)), trim(line.substr(eq + 1))};
}

} // namespace

// The sign is taken off before the base prefix, so "-0x10" and "-$10" both give -16.
std::optional<std::int64_t> parseIniInteger(std::string_view text) {
    text = trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // Needs a digit after the prefix: a bare "0x" stays decimal and fails below at the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    // Unsigned, so from_chars accepts no second minus sign: "--5" is not an integer.
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // The whole text must be used up: "12ab" stops at 'a' and gives nothing, as does a number
    // beyond 64 bits.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    const auto value = static_cast<std::int64_t>(magnitude);
    return negative ? -value : value;
}

// Splits "a\r\nb" into {"a", "\r\n"} and {"b", ""}. Endings may differ from line to line, and an
// empty one marks a last line without a newline.
IniFile IniFile::parse(std::string_view text) {
    IniFile ini;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string_view line = nl == std::string_view::npos ? text : text.substr(0, nl);
        std::string eol = nl == std::string_view::npos ? "" : "\n";
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
            eol.insert(eol.begin(), '\r');
        }
        ini.lines_.push_back({std::string(line), std::move(eol)});
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    }
    return ini;
}

IniFile IniFile::load(const std::filesystem::path& path) {
    // Binary, so that no platform translates "\r\n" before parse records it.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    const std::string content((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    return parse(content);
}

// The first header with the name wins; a later section of the same name is not searched.
std::optional<std::size_t> IniFile::findSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto name = sectionName(lines_[i].text);
        if (name && equalsNoCase(*name, section))
            return i;
    }
    return std::nullopt;
}

// One past the section's last line: the next header's index, or lines_.size() for the last
// section.
std::size_t IniFile::sectionEnd(std::size_t sectionLine) const {
    std::size_t end = sectionLine + 1;
    while (end < lines_.size() && !sectionName(lines_[end].text))
        ++end;
    return end;
}

// Stays within the section, and the first of duplicate keys wins. setValue uses the same search,
// so it changes the line that value() reads.
std::optional<std::size_t> IniFile::findKey(std::size_t sectionLine, std::string_view key) const {
    const std::size_t end = sectionEnd(sectionLine);
    for (std::size_t i = sectionLine + 1; i < end; ++i) {
        const auto kv = keyValue(lines_[i].text);
        if (kv && equalsNoCase(kv->key, key))
            return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    const auto s = findSection(section);
    if (!s)
        return std::nullopt;
    const auto k = findKey(*s, key);
    if (!k)
        return std::nullopt;
    // findKey returns only lines that keyValue accepts, so the dereference holds. A key with
    // nothing after '=' gives an empty string, not nullopt.
    return std::string(keyValue(lines_[*k].text)->value);
}

void IniFile::setValue(std::string_view section, std::string_view key, std::string_view value) {
    std::string line;
    line.reserve(key.size() + value.size() + 1);
    line.append(key).append(1, '=').append(value);
    const auto s = findSection(section);
    if (!s) {
        // A last line without a newline would otherwise run together with the new header.
        if (!lines_.empty() && lines_.back().eol.empty())
            lines_.back().eol.push_back('\n');
        std::string header;
        header.reserve(section.size() + 2);
        header.append(1, '[').append(section).append(1, ']');
        lines_.push_back({std::move(header), "\n"});
        lines_.push_back({std::move(line), "\n"});
        return;
    }
    if (const auto k = findKey(*s, key)) {
        // Only the text changes; the line keeps its ending. Spaces around the old key and '=' are
        // not kept.
        lines_[*k].text = std::move(line);
        return;
    }
    // After the section's last non-blank line, so blank separators stay below it.
    std::size_t at = sectionEnd(*s);
    // With "[a]", "x=1", "" and "[b]" the section ends at 3 and this steps back to 2, so the new
    // key lands under "x=1". It never goes above the line after the header.
    while (at > *s + 1 && trim(lines_[at - 1].text).empty())
        --at;
    if (at > 0 && lines_[at - 1].eol.empty())
        lines_[at - 1].eol.push_back('\n');
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(line), "\n"});
}

std::string IniFile::text() const {
    std::string out;
    for (const auto& line : lines_)
        out.append(line.text).append(line.eol);
    return out;
}

std::int64_t IniFile::readInteger(std::string_view section, std::string_view key,
                                  std::int64_t defaultValue) const {
    const auto raw = value(section, key);
    if (!raw)
        return defaultValue;
    return parseIniInteger(*raw).value_or(defaultValue);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool defaultValue) const {
    // Any integer but 0 is true. Words such as "yes" are not integers and give the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    const auto raw = value(section, key);
    // An empty value counts as missing here, unlike in value().
    return raw && !raw->empty() ? *raw : std::string(defaultValue);
}

bool saveIniFile(const IniFile& ini, const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    const std::string text = ini.text();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closed before the check, so that an error in writing out the last buffered bytes is seen
    // too.
    out.close();
    return static_cast<bool>(out);
}

} // namespace tw
