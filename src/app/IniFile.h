#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// An INI document that keeps every line it does not change: unknown
// sections, keys and comments survive a save. Section and key names match
// without case (ASCII). An existing key's value is replaced in place; a new
// key goes at the end of its section, a new section at the end of the file.
class IniFile {
public:
    IniFile() = default;
    static IniFile parse(std::string_view text);
    // A missing or unreadable file reads as empty.
    static IniFile load(const std::filesystem::path& path);

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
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
    struct Line {
        std::string text;
        std::string eol;
    };
    std::optional<std::size_t> findSection(std::string_view section) const;
    std::optional<std::size_t> findKey(std::size_t sectionLine, std::string_view key) const;
    std::size_t sectionEnd(std::size_t sectionLine) const;

    std::vector<Line> lines_;
};

// Writes the whole document; false when the file cannot be written.
bool saveIniFile(const IniFile& ini, const std::filesystem::path& path);

std::optional<std::int64_t> parseIniInteger(std::string_view text);

} // namespace tw
