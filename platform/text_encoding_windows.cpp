/*
 * Folds ASCII by arithmetic and the rest through Windows.
 */
#include <windows.h>

#include "platform/text_encoding.h"

namespace vantrel::platform {

char32_t FoldChar(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    // One 16-bit wchar_t cannot hold these characters, so they stay unchanged.
    if (c > 0xFFFF) return c;
    wchar_t w = static_cast<wchar_t>(c);
    CharUpperBuffW(&w, 1);
    return static_cast<char16_t>(w);
}

}  // namespace vantrel::platform
