#pragma once
// The program's paths are UTF-8 text on both systems. These turn them into
// the path type of the standard library (which on Windows holds UTF-16, so
// that no character is lost to the ANSI code page) and back.
#include <filesystem>
#include <string>
#include <string_view>

namespace vantrel::platform {

inline std::filesystem::path NativePath(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8Path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace vantrel::platform
