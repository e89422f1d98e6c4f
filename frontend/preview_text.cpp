/*
 * Decides how a file's bytes can be shown as text, and draws them as a hex dump. GuessTextEncoding
 * goes from the strongest evidence to the weakest: a byte-order mark, the places of the zero
 * bytes, control characters, then UTF-8 validity. The UTF-16 tests must precede the rejection of
 * NULs, since Latin text in UTF-16 is full of them.
 */
#include "frontend/preview_text.h"

#include <algorithm>
#include <cstdio>

namespace vantrel {
namespace {

// The length of the UTF-8 sequence at bytes[i]: 0 when it is not valid, and
// SIZE_MAX when it is cut short by the end of the bytes.
size_t Utf8SequenceAt(const unsigned char* bytes, size_t count, size_t i) {
    const unsigned char lead = bytes[i];
    size_t length = 0;
    unsigned least = 0;  // the smallest code point of that length
    if (lead < 0x80) return 1;
    // Leads 0xC0 and 0xC1 are left out: they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, least = 0x10000;
    else return 0;
    // Keeps the lead's payload bits: the mask is 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    unsigned code = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if (i + k >= count) return SIZE_MAX;
        if ((bytes[i + k] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (bytes[i + k] & 0x3F);
    }
    // Refuses overlong forms (E0 80 80), surrogates (ED A0 80 is U+D800) and values past U+10FFFF
    // (F4 90 80 80).
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool IsValidUtf8(const unsigned char* bytes, size_t count) {
    for (size_t i = 0; i < count;) {
        const size_t length = Utf8SequenceAt(bytes, count, i);
        // Only the last sequence can be cut short, and what came before it was valid.
        if (length == SIZE_MAX) return true;
        if (length == 0) return false;
        i += length;
    }
    return true;
}

bool IsControl(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1B; }

}  // namespace

TextEncoding GuessTextEncoding(const unsigned char* bytes, size_t count) {
    if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return TextEncoding::Utf8;
    if (count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return TextEncoding::Utf16Le;
    if (count >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return TextEncoding::Utf16Be;
    if (count == 0) return TextEncoding::NotText;
    size_t evenZeros = 0, oddZeros = 0, controls = 0;
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] == 0) ++(i % 2 ? oddZeros : evenZeros);
        else if (IsControl(bytes[i])) ++controls;
    }
    // "Hi" as 48 00 69 00 has 2 pairs and 2 zeros in odd places: 20 >= 14, and no even zeros, so
    // it is little-endian.
    const size_t pairs = count / 2;
    // Latin text in UTF-16 has a zero in nearly every unit's high byte.
    if (pairs > 0 && oddZeros * 10 >= pairs * 7 && evenZeros * 10 < pairs) return TextEncoding::Utf16Le;
    if (pairs > 0 && evenZeros * 10 >= pairs * 7 && oddZeros * 10 < pairs) return TextEncoding::Utf16Be;
    // One NUL is enough to refuse; control characters may make up 1%: 2 in 200 bytes pass, 3 do
    // not.
    if (evenZeros + oddZeros > 0 || controls * 100 > count) return TextEncoding::NotText;
    return IsValidUtf8(bytes, count) ? TextEncoding::Utf8 : TextEncoding::Ansi;
}

std::string HexView(const unsigned char* bytes, size_t count, size_t limit) {
    count = std::min(count, limit);
    std::string text;
    text.reserve((count / 16 + 1) * 78);
    char part[16];
    for (size_t line = 0; line < count; line += 16) {
        std::snprintf(part, sizeof part, "%08zx ", line);
        text += part;
        for (size_t i = line; i < line + 16; ++i) {
            if (i % 8 == 0) text += ' ';
            if (i < count) {
                std::snprintf(part, sizeof part, "%02x ", bytes[i]);
                text += part;
            } else {
                // Blanks as wide as a byte keep the last line's ASCII column aligned.
                text += "   ";
            }
        }
        text += " |";
        for (size_t i = line; i < std::min(line + 16, count); ++i)
            text += bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.';
        text += "|\n";
    }
    return text;
}

}  // namespace vantrel
