/*
 * Carries text and paths across to the wide calls of Windows, where wchar_t is 16 bits and thus
 * holds one UTF-16 unit.
 */
#include "platform/wide_text_windows.h"

#include "platform/text_encoding.h"

namespace vantrel::platform {

std::wstring Wide(std::string_view utf8) {
    const std::u16string units = Utf16FromUtf8(utf8);
    return std::wstring(units.begin(), units.end());
}

std::string Utf8(std::wstring_view wide) {
    return Utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

std::string Utf8(const wchar_t* wide) { return wide ? Utf8(std::wstring_view(wide)) : std::string(); }

std::wstring LongPath(std::string_view utf8) {
    std::wstring path = Wide(utf8);
    if (path.rfind(L"\\\\?\\", 0) == 0 || path.rfind(L"\\\\.\\", 0) == 0 || path.empty()) return path;
    // The prefix switches off the handling of ".", ".." and "/", so the path is made whole first.
    // This call returns the size with the terminating zero, the next one the length without it.
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::wstring full(needed, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    // The current folder may have changed between the two calls; a path that no longer fits is
    // returned without prefix.
    if (written == 0 || written >= needed) return path;
    full.resize(written);
    // "\\server\share" becomes "\\?\UNC\server\share".
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::string SystemErrorText(DWORD code) {
    wchar_t* text = nullptr;
    // Windows allocates the text, hence the pointer's address passed as a buffer and LocalFree
    // below. Inserts such as %1 stay as they are, since no arguments are given.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string out = text ? Utf8(text) : "error " + std::to_string(code);
    if (text) LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    return out;
}

}  // namespace vantrel::platform
