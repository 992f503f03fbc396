// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RegularFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// An INI document that keeps every line it does not change: unknown
// sections, keys and comments survive a save. Section and key names match
// without case (ASCII). An existing key's value is replaced in place; a new
// key goes at the end of its section, a new section at the end of the file.
// A UTF-8 byte order mark is skipped on reading and kept on writing.
class IniFile {
public:
    IniFile() = default;
    static IniFile parse(std::string text);
    // A missing or unreadable file reads as empty.
    static IniFile load(const std::filesystem::path& path);

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    struct Entry {
        std::string key;
        std::string value;
    };
    // The keys of a section in file order; none when the section is missing.
    std::vector<Entry> entries(std::string_view section) const;
    bool hasSection(std::string_view section) const { return findSection(section).has_value(); }
    void setValue(std::string_view section, std::string_view key, std::string_view value);
    std::string text() const;

    // Integer in decimal, or hexadecimal after "0x" or "$"; the default when
    // the key is missing, empty or not an integer.
    std::int64_t readInteger(std::string_view section, std::string_view key,
                             std::int64_t defaultValue) const;
    bool readBool(std::string_view section, std::string_view key, bool defaultValue) const;
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;

private:
    enum class Eol : std::uint8_t { None, Lf, CrLf, Cr };
    enum class Kind : std::uint8_t { Other, Blank, Key, Header };
    // A line is a span of the text as read, or of edits_ once changed, so a
    // large file costs no allocation per line.
    struct Line {
        std::size_t begin = 0;
        std::size_t length = 0;
        // The key of a Key line, the name of a Header line, from the line's start.
        std::size_t nameBegin = 0;
        std::size_t nameLength = 0;
        Kind kind = Kind::Other;
        Eol eol = Eol::None;
        bool edited = false;
    };
    struct Section {
        std::optional<Line> header; // none for the lines ahead of the first header
        std::vector<Line> lines;
    };

    Line makeLine(std::string_view text, Eol eol);
    void classify(Line& line) const;
    std::string_view textOf(const Line& line) const;
    std::string_view nameOf(const Line& line) const;
    Line* lastLine();
    // Gives a line without a line end one, before a line is added after it.
    static void endLine(Line& line);
    std::optional<std::size_t> findSection(std::string_view section) const;
    std::optional<std::size_t> findKey(const Section& section, std::string_view key) const;

    std::string source_;
    std::string edits_;
    std::vector<Section> sections_;
    bool byteOrderMark_ = false;
};

// Reading the settings file: its document, or why there is none.
struct IniFileRead {
    IniFile ini;
    FileRead::Status status = FileRead::Status::Missing;
    std::string error;
    // There but not readable as a file: must not be written over.
    bool refused() const {
        return status == FileRead::Status::NotAFile || status == FileRead::Status::Unreadable;
    }
};

IniFileRead readIniFile(const std::filesystem::path& path);

// Writes the whole document at once (see replaceRegularFile).
FileWrite saveIniFile(const IniFile& ini, const std::filesystem::path& path);

// Reads the settings file, lets `edit` change its sections and writes it
// back, creating its folder. A file that cannot be read is left as it is.
// The text of the failure, naming the file and the reason; nothing when
// written (and the document written in `written`, when given).
std::optional<std::string> editIniFile(const std::filesystem::path& path,
                                       const std::function<void(IniFile&)>& edit,
                                       IniFile* written = nullptr);

// Out-of-range and malformed numbers give nothing.
std::optional<std::int64_t> parseIniInteger(std::string_view text);

} // namespace tw
