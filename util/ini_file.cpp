/*
 * Parses text into sections of entries kept in order, answers lookups by linear search and turns
 * the entries back into text. Parse and WriteString look a section or key up before adding one, so
 * names stay unique without regard to ASCII case. The string and integer reads go through Find and
 * use the fallback when it gives nothing. Load hands its text to Parse, which drops comments and
 * skipped lines, so a later save does not write them back.
 */
#include "util/ini_file.h"

#include "util/trim.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/native_path.h"
#include "platform/paths.h"

namespace vantrel::util {
namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view Unquote(std::string_view s) {
    // The length test keeps a lone quote from counting as both ends. Quotes that differ stay in
    // the value.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

}  // namespace

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

IniDocument IniDocument::Parse(std::string_view text) {
    IniDocument doc;
    Section* current = nullptr;
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // UTF-8 mark
    while (!text.empty()) {
        size_t end = text.find('\n');
        // On a last line without a newline, end is npos and substr takes the rest. Trim also
        // removes the '\r' of a CRLF ending.
        std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            size_t close = line.find(']');
            // For "[Main]" close is 5, so four characters are taken from index 1. Without a ']'
            // the name runs to the end of the line.
            std::string_view name = Trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
            // A section header seen again goes on with the earlier section, whose existing keys
            // keep their values.
            current = doc.FindSection(name);
            if (!current) {
                doc.sections_.push_back(Section{std::string(name), {}});
                // Taken after the push_back, which may move the sections in memory and leave
                // earlier pointers to them dangling.
                current = &doc.sections_.back();
            }
            continue;
        }
        size_t eq = line.find('=');
        if (!current || eq == std::string_view::npos) continue;
        std::string_view key = Trim(line.substr(0, eq));
        // Trimming comes first so the quotes stand at the ends; blanks inside them survive.
        std::string_view value = Unquote(Trim(line.substr(eq + 1)));
        bool known = false;
        for (const auto& e : current->entries)
            if (EqualsIgnoringAsciiCase(e.key, key)) known = true;
        if (!known) current->entries.push_back(Entry{std::string(key), std::string(value.substr(0, kMaxValueLength))});
    }
    return doc;
}

IniDocument IniDocument::Load(const std::string& path) {
    std::ifstream in(platform::NativePath(path), std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str());
}

const IniDocument::Section* IniDocument::FindSection(std::string_view name) const {
    for (const auto& s : sections_)
        if (EqualsIgnoringAsciiCase(s.name, name)) return &s;
    return nullptr;
}

IniDocument::Section* IniDocument::FindSection(std::string_view name) {
    for (auto& s : sections_)
        if (EqualsIgnoringAsciiCase(s.name, name)) return &s;
    return nullptr;
}

// A key present with an empty value gives an empty string, so ReadString uses its fallback just
// for a missing key.
std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key) const {
    if (const Section* s = FindSection(section))
        for (const auto& e : s->entries)
            if (EqualsIgnoringAsciiCase(e.key, key)) return e.value;
    return std::nullopt;
}

std::string IniDocument::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const {
    if (auto value = Find(section, key)) return *value;
    return std::string(fallback);
}

namespace {

// The whole text as a decimal number of type T, or nothing.
template <class T>
std::optional<T> WholeNumber(const std::string& text) {
    T n = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // from_chars stops at the first character that does not fit, so the end check turns down
    // "12x". Empty text, a leading '+' and a number too large for T give nothing as well.
    if (ec != std::errc{} || ptr != text.data() + text.size()) return std::nullopt;
    return n;
}

}  // namespace

int32_t IniDocument::ReadInteger(std::string_view section, std::string_view key, int32_t fallback) const {
    auto value = Find(section, key);
    // 3000000000 does not fit in 32 bits and gives the fallback here, while ReadInteger64 returns
    // it.
    return value ? WholeNumber<int32_t>(*value).value_or(fallback) : fallback;
}

int64_t IniDocument::ReadInteger64(std::string_view section, std::string_view key, int64_t fallback) const {
    auto value = Find(section, key);
    return value ? WholeNumber<int64_t>(*value).value_or(fallback) : fallback;
}

void IniDocument::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    Section* s = FindSection(section);
    if (!s) {
        sections_.push_back(Section{std::string(section), {}});
        s = &sections_.back();
    }
    for (auto& e : s->entries)
        if (EqualsIgnoringAsciiCase(e.key, key)) {
            // Replacing the value in place keeps the entry's position when the document is written
            // out.
            e.value = std::string(value);
            return;
        }
    s->entries.push_back(Entry{std::string(key), std::string(value)});
}

std::vector<std::string> IniDocument::SectionNames() const {
    std::vector<std::string> names;
    for (const auto& s : sections_) names.push_back(s.name);
    return names;
}

std::vector<std::string> IniDocument::SectionKeys(std::string_view section) const {
    std::vector<std::string> keys;
    if (const Section* s = FindSection(section))
        for (const auto& e : s->entries) keys.push_back(e.key);
    return keys;
}

std::string IniDocument::Serialize() const {
    std::string out;
    for (const auto& s : sections_) {
        // Puts a blank line between sections but none before the first.
        if (!out.empty()) out += "\n";
        out += "[" + s.name + "]\n";
        for (const auto& e : s.entries) out += e.key + "=" + e.value + "\n";
    }
    return out;
}

bool IniDocument::SaveAtomically(const std::string& path) const {
    return platform::WriteFileAtomically(path, Serialize());
}

}  // namespace vantrel::util
