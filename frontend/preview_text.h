#pragma once
// What the preview shows of a file that is not a picture: its text, in the
// encoding its bytes suggest, or a hex view when it is no text at all.
#include <cstddef>
#include <string>

namespace vantrel {

enum class TextEncoding { Utf8, Utf16Le, Utf16Be, Ansi, NotText };

// A byte-order mark decides; without one, zero bytes in every other place
// suggest UTF-16, valid UTF-8 is UTF-8 (a sequence cut by the end of the bytes
// allowed), other text the system's ANSI code page. Bytes with NULs or many
// control characters are no text.
TextEncoding GuessTextEncoding(const unsigned char* bytes, size_t count);

// Sixteen bytes a line: the offset, the bytes in hex, and the printable ASCII
// ones ('.' for the others). At most limit bytes.
std::string HexView(const unsigned char* bytes, size_t count, size_t limit);

}  // namespace vantrel
