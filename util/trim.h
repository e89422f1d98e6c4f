#pragma once
// Blanks and control characters (every byte up to the space) trimmed from
// both ends of a text: typed masks, initialization file lines, shell commands.
#include <string_view>

namespace vantrel::util {

inline std::string_view Trim(std::string_view s) {
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace vantrel::util
