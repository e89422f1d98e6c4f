#pragma once
// The program's UTF-8 text at the wide (UTF-16) calls of Windows.
#include <windows.h>

#include <string>
#include <string_view>

namespace vantrel::platform {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);
std::string Utf8(const wchar_t* wide);

// A path for the wide file calls. An absolute path gets the "\\?\" prefix
// ("\\?\UNC\" for a share) after Windows has made it whole, so that restored
// trees deeper than 260 characters can be written; device paths ("\\.\...")
// and paths already prefixed pass unchanged.
std::wstring LongPath(std::string_view utf8);

// The system's message for an error code, as UTF-8 without the line end.
std::string SystemErrorText(DWORD code);

}  // namespace vantrel::platform
