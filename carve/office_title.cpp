/*
 * Finds a document's title in either of two forms of metadata and returns it as UTF-8. A binary
 * property set is read through its table of offsets, each checked against the set's size before it
 * is followed, and the string found is then decoded by its code page. XML is searched as plain
 * text for one element, without a parser. The two ways share no state, only the limit on a title's
 * length.
 */
#include "carve/office_title.h"

#include <cstdint>
#include <cstdlib>

#include "platform/text_encoding.h"

namespace vantrel {
namespace {

// Property identifiers; the next line's constants are the types of their values.
constexpr uint32_t kCodePage = 1, kTitle = 2;
constexpr uint16_t kInt16 = 0x0002, kString = 0x001E, kWideString = 0x001F;
constexpr uint32_t kUtf16CodePage = 1200, kUtf8CodePage = 65001, kWesternCodePage = 1252, kLatin1CodePage = 28591;
// Counts bytes or UTF-16 units in a property set. In XML it is measured from the tag's '>', so at
// most 1023 bytes of raw text pass.
constexpr uint32_t kLongestTitle = 1024;

// Windows-1252's characters 0x80 to 0x9F; the rest of it is Latin-1.
constexpr char16_t kWestern80[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                     0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Neither reader checks its range: the caller must have made sure of the 4 or 2 bytes at at.
uint32_t Le32(const std::vector<unsigned char>& b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}
uint16_t Le16(const std::vector<unsigned char>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// Bytes of a string in a code page, to the first NUL; empty for a code page not read.
std::string FromCodePage(const unsigned char* p, size_t n, uint32_t codePage) {
    std::string out;
    if (codePage == kUtf16CodePage) {
        // Counts whole units only, so an odd last byte is left out: 5 bytes give at most 2 units.
        size_t units = 0;
        while (units * 2 + 1 < n && (p[units * 2] | p[units * 2 + 1])) ++units;
        return platform::Utf8FromUtf16Le(p, units);
    }
    for (size_t i = 0; i < n && p[i]; ++i) {
        const unsigned char c = p[i];
        // UTF-8 bytes are gathered as they are, since a character may span several. Byte 0x93
        // becomes U+201C in Windows-1252 but U+0093 in Latin-1. In any other code page plain ASCII
        // still passes, and the first byte above it drops the whole title.
        if (c < 0x80 || codePage == kUtf8CodePage) out += static_cast<char>(c);
        else if (codePage == kWesternCodePage || codePage == kLatin1CodePage)
            platform::AppendUtf8(out, c < 0xA0 && codePage == kWesternCodePage ? kWestern80[c - 0x80] : char32_t{c});
        else return {};
    }
    if (codePage != kUtf8CodePage) return out;
    // Bytes that do not decode as UTF-8 become U+FFFD.
    std::string valid;
    for (const char32_t c : platform::DecodeUtf8(out)) platform::AppendUtf8(valid, c);
    return valid;
}

}  // namespace

std::string TitleOfPropertySet(const std::vector<unsigned char>& s) {
    // The stream's header, then the first property set's identifier and offset.
    if (s.size() < 48 || Le16(s, 0) != 0xFFFE || Le32(s, 24) == 0) return {};
    // Counts from the stream's start, while the offsets in the set's table count from the set.
    const size_t set = Le32(s, 44);
    if (set > s.size() || s.size() - set < 8) return {};
    const uint32_t size = Le32(s, set), count = Le32(s, set + 4);
    // Each table entry takes 8 bytes after the set's 8-byte header, so a set of 48 bytes can have
    // at most 5.
    if (size < 8 || size > s.size() - set || count > (size - 8) / 8) return {};
    uint32_t codePage = kWesternCodePage;
    size_t title = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t id = Le32(s, set + 8 + 8 * i), offset = Le32(s, set + 12 + 8 * i);
        // Leaves room for the type and the 4 bytes after it, which are read below; an entry
        // outside the set is passed over, not fatal.
        if (offset < 8 || offset > size - 8) continue;
        const size_t at = set + offset;
        const uint16_t type = Le16(s, at);
        // Read as unsigned although the type is a signed one: 0xFDE9 must give 65001, not a
        // negative number.
        if (id == kCodePage && type == kInt16) codePage = Le16(s, at + 4);
        // Only the place is kept, because the code page may come later in the table. Of several
        // titles the last one counts.
        if (id == kTitle && (type == kString || type == kWideString)) title = at;
    }
    // 0 can stand for no title, as a value's offset is at least 8.
    if (title == 0) return {};
    const uint16_t type = Le16(s, title);
    const uint32_t length = Le32(s, title + 4), end = static_cast<uint32_t>(set) + size;
    // A wide string's length counts 16-bit units: 6 means 12 bytes.
    const size_t bytes = type == kWideString ? size_t{length} * 2 : length;
    if (length > kLongestTitle || bytes > end - (title + 8)) return {};
    return FromCodePage(s.data() + title + 8, bytes, type == kWideString ? kUtf16CodePage : codePage);
}

std::string TitleOfXml(const std::string& xml) {
    // The tag is left open so that one with attributes matches too.
    const size_t open = xml.find("<dc:title");
    if (open == std::string::npos) return {};
    const size_t from = xml.find('>', open);
    // A tag that closes itself has no text, and the search below would run on to some later
    // element's end.
    if (from == std::string::npos || xml[from - 1] == '/') return {};
    const size_t to = xml.find("</dc:title>", from);
    if (to == std::string::npos || to - from > kLongestTitle) return {};
    std::string title;
    for (size_t i = from + 1; i < to; ++i) {
        if (xml[i] != '&') {
            title += xml[i];
            continue;
        }
        const size_t semicolon = xml.find(';', i);
        // The semicolon must come before the closing tag, or the reference would swallow markup.
        if (semicolon == std::string::npos || semicolon > to) return {};
        const std::string entity = xml.substr(i + 1, semicolon - i - 1);
        if (entity == "amp") title += '&';
        else if (entity == "lt") title += '<';
        else if (entity == "gt") title += '>';
        else if (entity == "quot") title += '"';
        else if (entity == "apos") title += '\'';
        else if (entity.size() > 1 && entity[0] == '#') {
            const bool hex = entity[1] == 'x' || entity[1] == 'X';
            char* end = nullptr;
            const unsigned long c = std::strtoul(entity.c_str() + (hex ? 2 : 1), &end, hex ? 16 : 10);
            // "&#65;" and "&#x41;" both give 'A'. A reference without digits yields 0 and is
            // refused with the zero itself.
            if (*end != '\0' || c == 0 || c > 0x10FFFF) return {};
            platform::AppendUtf8(title, static_cast<char32_t>(c));
        } else {
            return {};
        }
        // Leaves i on the semicolon; the loop's own step moves past it.
        i = semicolon;
    }
    return title;
}

}  // namespace vantrel
