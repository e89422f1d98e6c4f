#include <windows.h>

#include "platform/text_encoding.h"

namespace vantrel::platform {

std::string NarrowFromUtf16Le(const unsigned char* units, size_t count) {
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        wchar_t unit = static_cast<wchar_t>(units[2 * i] | (units[2 * i + 1] << 8));
        char buffer[8];
        int n = WideCharToMultiByte(CP_ACP, 0, &unit, 1, buffer, sizeof buffer, nullptr, nullptr);
        if (n > 0) out.append(buffer, static_cast<size_t>(n));
        else out += '?';
    }
    return out;
}

std::u32string DecodeNarrow(std::string_view text) {
    std::u32string out;
    if (text.empty()) return out;
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    for (size_t i = 0; i < wide.size(); ++i) {
        char32_t u = static_cast<char16_t>(wide[i]);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < wide.size()) {
            char32_t low = static_cast<char16_t>(wide[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                out += 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                ++i;
                continue;
            }
        }
        out += u;
    }
    return out;
}

char32_t FoldChar(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    if (c > 0xFFFF) return c;
    wchar_t w = static_cast<wchar_t>(c);
    CharUpperBuffW(&w, 1);
    return static_cast<char16_t>(w);
}

std::string FoldCase(std::string_view text) {
    std::string out(text);
    if (!out.empty()) CharUpperBuffA(out.data(), static_cast<DWORD>(out.size()));
    return out;
}

}  // namespace vantrel::platform
