#pragma once
// Initialization files: "[Section]" lines and "Key=Value" lines, as the
// language files and the drive list file use them. Section and key names match
// without regard to (ASCII) letter case; a value is the text after the first
// "=", trimmed of blanks, with one pair of enclosing double or single quotes
// removed, and cut at 2047 characters. Lines starting with ";" are comments;
// lines outside any section are ignored; of two equal keys in one section the
// first counts. Sections keep file order.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::util {

class IniDocument {
public:
    static constexpr size_t kMaxValueLength = 2047;

    static IniDocument Parse(std::string_view text);
    // Reads a file; a file that is missing or unreadable gives an empty document.
    static IniDocument Load(const std::string& path);

    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
    // A decimal integer value, or the fallback when missing or not a number.
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t fallback) const;
    // The same for values that need 64 bits (sector numbers).
    int64_t ReadInteger64(std::string_view section, std::string_view key, int64_t fallback) const;

    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void Clear() { sections_.clear(); }

    std::vector<std::string> SectionNames() const;
    std::vector<std::string> SectionKeys(std::string_view section) const;

    std::string Serialize() const;
    // Writes the whole document to a temporary file beside the path and renames
    // it over the path, so a crash never leaves half a file. False on failure.
    bool SaveAtomically(const std::string& path) const;

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    const Section* FindSection(std::string_view name) const;
    Section* FindSection(std::string_view name);

    std::vector<Section> sections_;
};

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace vantrel::util
