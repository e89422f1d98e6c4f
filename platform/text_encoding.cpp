/*
 * Converts text between UTF-8, UTF-16 and single characters, putting U+FFFD in place of what
 * cannot be represented, so that no conversion fails. Everything that becomes UTF-8 goes through
 * AppendUtf8, and everything read from UTF-8 through DecodeUtf8. The functions share no state.
 */
#include "platform/text_encoding.h"

namespace vantrel::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
// Joins two bytes, low one first, so the units need no alignment and the host's byte order does
// not matter.
char32_t UnitAt(const unsigned char* units, size_t i) { return units[2 * i] | (units[2 * i + 1] << 8); }

}  // namespace

// The lead byte tells the length and each further byte carries six bits: 0x20AC becomes E2 82 AC.
// Surrogates and values above 0x10FFFF are replaced first, as UTF-8 has no valid form for them.
void AppendUtf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Utf8FromUtf16Le(const unsigned char* units, size_t count) {
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        char32_t u = UnitAt(units, i);
        if (IsHighSurrogate(u) && i + 1 < count && IsLowSurrogate(UnitAt(units, i + 1))) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (UnitAt(units, i + 1) - 0xDC00));
            ++i;
            continue;
        }
        AppendUtf8(out, u);  // a lone half becomes U+FFFD
    }
    return out;
}

bool HasUnpairedSurrogate(const unsigned char* units, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const char32_t u = UnitAt(units, i);
        // A whole pair is skipped together, or its low half would count as unpaired on the next
        // turn.
        if (IsHighSurrogate(u) && i + 1 < count && IsLowSurrogate(UnitAt(units, i + 1))) ++i;
        else if (IsHighSurrogate(u) || IsLowSurrogate(u)) return true;
    }
    return false;
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the number of bytes to follow; -1 marks a byte that cannot
        // begin a character.
        const int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        // Keeps the lead byte's own bits: mask 0x1F, 0x0F or 0x07 for one, two or three further
        // bytes.
        char32_t c = extra <= 0 ? b : b & (0x3F >> extra);
        bool ok = extra >= 0;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        if (!ok) {
            out += kReplacement;
            // Only one byte is passed over, so a good character after a broken start survives: E2
            // 41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        out += c;
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

std::u16string Utf16FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char32_t c : DecodeUtf8(text)) {
        // DecodeUtf8 checks only the pattern of the bytes, so ED A0 80 arrives here as 0xD800.
        // Left alone it would put a lone surrogate into the result.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            // The reverse of the joining above: 0x1F600 less 0x10000 is 0xF600, which splits into
            // 0x3D and 0x200, giving D83D DE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string Utf8FromUtf16(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    // Lays the units out low byte first, the order Utf8FromUtf16Le reads.
    for (char16_t u : text) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return Utf8FromUtf16Le(reinterpret_cast<const unsigned char*>(bytes.data()), text.size());
}

}  // namespace vantrel::platform
