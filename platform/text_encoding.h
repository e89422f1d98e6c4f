#pragma once
// How names from the disk (UTF-16) become the program's narrow text, and the
// case folding used wherever names compare without regard to letter case.
//
// Linux: the narrow text is UTF-8 of the whole name; surrogate pairs are
// joined, and a half of a pair standing alone becomes U+FFFD.
// Windows: each UTF-16 unit is converted on its own to the ANSI code page, as
// the system's own narrow calls do; what the code page lacks becomes its
// default character.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel::platform {

// units: little-endian UTF-16 bytes, count: number of 16-bit units.
std::string NarrowFromUtf16Le(const unsigned char* units, size_t count);

// Narrow text to characters (UTF-8 on Linux, the ANSI code page on Windows);
// bytes that do not decode become U+FFFD.
std::u32string DecodeNarrow(std::string_view text);

// One character in its case-folded (upper case) form.
char32_t FoldChar(char32_t c);

// Narrow text folded for case-insensitive comparison.
std::string FoldCase(std::string_view text);

}  // namespace vantrel::platform
