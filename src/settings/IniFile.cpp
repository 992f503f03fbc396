// SPDX-License-Identifier: GPL-3.0-or-later
#include "IniFile.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

namespace tw {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

std::string_view trim(std::string_view s) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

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
    const auto close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trim(line.substr(1, close - 1));
}

struct KeyValue {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyValue> keyValue(std::string_view line) {
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '#' || t.front() == '[')
        return std::nullopt;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return KeyValue{trim(line.substr(0, eq)), trim(line.substr(eq + 1))};
}

// The line with only its value replaced: the key's spelling and the blanks
// around the value stay as the user wrote them.
std::string withValue(std::string_view line, std::string_view value) {
    const auto eq = line.find('=');
    const std::string_view after = line.substr(eq + 1);
    const std::string_view old = trim(after);
    const std::size_t begin =
        eq + 1 + (old.empty() ? after.size() : static_cast<std::size_t>(old.data() - after.data()));
    std::string text;
    text.reserve(line.size() - old.size() + value.size());
    text.append(line.substr(0, begin)).append(value).append(line.substr(begin + old.size()));
    return text;
}

} // namespace

std::optional<std::int64_t> parseIniInteger(std::string_view text) {
    text = trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (magnitude > max + (negative ? 1 : 0))
        return std::nullopt;
    if (negative)
        return magnitude == max + 1 ? std::numeric_limits<std::int64_t>::min()
                                    : -static_cast<std::int64_t>(magnitude);
    return static_cast<std::int64_t>(magnitude);
}

IniFile IniFile::parse(std::string text) {
    IniFile ini;
    std::size_t pos = 0;
    if (std::string_view(text).starts_with(ByteOrderMark)) {
        ini.byteOrderMark_ = true;
        pos = ByteOrderMark.size();
    }
    ini.source_ = std::move(text);
    const std::string& source = ini.source_;
    ini.sections_.emplace_back();
    while (pos < source.size()) {
        const auto nl = source.find('\n', pos);
        Line line;
        line.begin = pos;
        line.length = (nl == std::string::npos ? source.size() : nl) - pos;
        line.eol = nl == std::string::npos ? Eol::None : Eol::Lf;
        if (line.length > 0 && source[pos + line.length - 1] == '\r') {
            --line.length;
            line.eol = line.eol == Eol::Lf ? Eol::CrLf : Eol::Cr;
        }
        ini.classify(line);
        if (line.kind == Kind::Header)
            ini.sections_.push_back({line, {}});
        else
            ini.sections_.back().lines.push_back(line);
        pos = nl == std::string::npos ? source.size() : nl + 1;
    }
    return ini;
}

IniFile IniFile::load(const std::filesystem::path& path) {
    return readIniFile(path).ini;
}

void IniFile::classify(Line& line) const {
    const std::string_view text = textOf(line);
    const auto spanOf = [&](std::string_view part) {
        line.nameBegin = static_cast<std::size_t>(part.data() - text.data());
        line.nameLength = part.size();
    };
    if (const auto name = sectionName(text)) {
        line.kind = Kind::Header;
        spanOf(*name);
    } else if (const auto kv = keyValue(text)) {
        line.kind = Kind::Key;
        spanOf(kv->key);
    } else {
        line.kind = trim(text).empty() ? Kind::Blank : Kind::Other;
    }
}

IniFile::Line IniFile::makeLine(std::string_view text, Eol eol) {
    Line line;
    line.begin = edits_.size();
    line.length = text.size();
    line.edited = true;
    line.eol = eol;
    edits_.append(text);
    classify(line);
    return line;
}

std::string_view IniFile::textOf(const Line& line) const {
    return std::string_view(line.edited ? edits_ : source_).substr(line.begin, line.length);
}

std::string_view IniFile::nameOf(const Line& line) const {
    return textOf(line).substr(line.nameBegin, line.nameLength);
}

void IniFile::endLine(Line& line) {
    // A CR alone ends no line: what follows would join it.
    if (line.eol == Eol::None)
        line.eol = Eol::Lf;
    else if (line.eol == Eol::Cr)
        line.eol = Eol::CrLf;
}

IniFile::Line* IniFile::lastLine() {
    for (auto it = sections_.rbegin(); it != sections_.rend(); ++it) {
        if (!it->lines.empty())
            return &it->lines.back();
        if (it->header)
            return &*it->header;
    }
    return nullptr;
}

std::optional<std::size_t> IniFile::findSection(std::string_view section) const {
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        const auto& header = sections_[i].header;
        if (header && equalsNoCase(nameOf(*header), section))
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> IniFile::findKey(const Section& section, std::string_view key) const {
    for (std::size_t i = 0; i < section.lines.size(); ++i) {
        const Line& line = section.lines[i];
        if (line.kind == Kind::Key && line.nameLength == key.size() &&
            equalsNoCase(nameOf(line), key))
            return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    const auto s = findSection(section);
    if (!s)
        return std::nullopt;
    const auto k = findKey(sections_[*s], key);
    if (!k)
        return std::nullopt;
    return std::string(keyValue(textOf(sections_[*s].lines[*k]))->value);
}

std::vector<IniFile::Entry> IniFile::entries(std::string_view section) const {
    std::vector<Entry> out;
    const auto s = findSection(section);
    if (!s)
        return out;
    for (const Line& line : sections_[*s].lines)
        if (line.kind == Kind::Key)
            if (const auto kv = keyValue(textOf(line)))
                out.push_back({std::string(kv->key), std::string(kv->value)});
    return out;
}

void IniFile::setValue(std::string_view section, std::string_view key, std::string_view value) {
    std::string text;
    text.reserve(key.size() + value.size() + 1);
    text.append(key).append(1, '=').append(value);
    const auto s = findSection(section);
    if (!s) {
        if (Line* last = lastLine())
            endLine(*last);
        std::string header;
        header.reserve(section.size() + 2);
        header.append(1, '[').append(section).append(1, ']');
        Section added{makeLine(header, Eol::Lf), {}};
        added.lines.push_back(makeLine(text, Eol::Lf));
        sections_.push_back(std::move(added));
        return;
    }
    Section& target = sections_[*s];
    if (const auto k = findKey(target, key)) {
        Line& line = target.lines[*k];
        line = makeLine(withValue(textOf(line), value), line.eol);
        return;
    }
    // After the section's last non-blank line, so blank separators stay below it.
    std::size_t at = target.lines.size();
    while (at > 0 && target.lines[at - 1].kind == Kind::Blank)
        --at;
    endLine(at > 0 ? target.lines[at - 1] : *target.header);
    const Line line = makeLine(text, Eol::Lf);
    target.lines.insert(target.lines.begin() + static_cast<std::ptrdiff_t>(at), line);
}

std::string IniFile::text() const {
    static constexpr std::string_view Ends[] = {"", "\n", "\r\n", "\r"};
    const auto endOf = [](const Line& line) { return Ends[static_cast<int>(line.eol)]; };
    std::size_t size = byteOrderMark_ ? ByteOrderMark.size() : 0;
    for (const Section& section : sections_) {
        if (section.header)
            size += section.header->length + endOf(*section.header).size();
        for (const Line& line : section.lines)
            size += line.length + endOf(line).size();
    }
    std::string out;
    out.reserve(size);
    if (byteOrderMark_)
        out.append(ByteOrderMark);
    const auto append = [&](const Line& line) { out.append(textOf(line)).append(endOf(line)); };
    for (const Section& section : sections_) {
        if (section.header)
            append(*section.header);
        for (const Line& line : section.lines)
            append(line);
    }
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
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    const auto raw = value(section, key);
    return raw && !raw->empty() ? *raw : std::string(defaultValue);
}

IniFileRead readIniFile(const std::filesystem::path& path) {
    FileRead file = readRegularFile(path);
    IniFileRead result;
    result.status = file.status;
    result.error = std::move(file.error);
    if (file.status == FileRead::Status::Read)
        result.ini = IniFile::parse(std::move(file.bytes));
    return result;
}

FileWrite saveIniFile(const IniFile& ini, const std::filesystem::path& path) {
    return replaceRegularFile(path, ini.text());
}

} // namespace tw

namespace tw {

std::optional<std::string> editIniFile(const std::filesystem::path& path,
                                       const std::function<void(IniFile&)>& edit,
                                       IniFile* written) {
    IniFileRead read = readIniFile(path);
    // What cannot be read cannot be kept: writing would lose it.
    if (read.refused())
        return "Unable to write to " + path.string() + ": it cannot be read (" + read.error +
               "), so it is left as it is";
    edit(read.ini);
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    if (const FileWrite saved = saveIniFile(read.ini, path); !saved)
        return "Unable to write to " + path.string() +
               (saved.error.empty() ? std::string() : ": " + saved.error);
    if (written)
        *written = std::move(read.ini);
    return std::nullopt;
}

} // namespace tw
