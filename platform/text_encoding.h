#pragma once
// The program keeps all text as UTF-8, on Linux and on Windows alike: names
// from the disk (UTF-16) are converted exactly, and the Windows backends turn
// UTF-8 into UTF-16 at each call of the system. Also the case folding used
// wherever names compare without regard to letter case.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel::platform {

// units: little-endian UTF-16 bytes, count: number of 16-bit units. Surrogate
// pairs are joined; a half of a pair standing alone becomes U+FFFD.
std::string Utf8FromUtf16Le(const unsigned char* units, size_t count);

// Whether UTF-16 units hold a half of a surrogate pair standing alone (which
// Utf8FromUtf16Le cannot keep).
bool HasUnpairedSurrogate(const unsigned char* units, size_t count);

// UTF-8 to characters; bytes that do not decode become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t c);

// UTF-8 to UTF-16 and back, for the wide calls of Windows.
std::u16string Utf16FromUtf8(std::string_view text);
std::string Utf8FromUtf16(std::u16string_view text);

// One character in its upper-case form by the system's simple case mapping
// (used where a volume's own case table is not at hand; util::CaseFolding
// folds whole names).
char32_t FoldChar(char32_t c);

}  // namespace vantrel::platform
