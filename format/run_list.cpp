/*
 * Unpacks one run of the list: the header byte's low half gives the width of the length field, its
 * high half that of the offset field behind it, both little-endian. DecodeRunList steps on by
 * Bytes and adds up the relative offsets itself.
 */
#include "format/run_list.h"

#include <cstdint>

namespace vantrel {

RunField ReadRunField(const unsigned char* bytes, uint32_t r, uint32_t limit) {
    RunField f;
    if (r >= limit) return RunField{0, true};
    uint8_t header = bytes[r];
    uint32_t lengthBytes = header & 0x0F, offsetBytes = header >> 4;
    if (header == 0 || lengthBytes == 0) return RunField{0, true};
    f.Bytes = 1 + lengthBytes + offsetBytes;
    // Header 0x21 makes 1 + 1 + 2 = 4 bytes.
    if (r + f.Bytes > limit) return RunField{0, true};

    uint64_t length = 0;
    bool fits = true;
    for (uint32_t i = 0; i < lengthBytes; ++i) {
        uint8_t b = bytes[r + 1 + i];
        if (i < 8) length |= static_cast<uint64_t>(b) << (8 * i);
        else if (b != 0) fits = false;
    }
    f.Length = (fits && length <= static_cast<uint64_t>(INT64_MAX)) ? length : 0;

    f.HasOffset = offsetBytes != 0;
    if (f.HasOffset) {
        // Two's complement over offsetBytes bytes; beyond 8 bytes only the low 64 bits count.
        uint64_t value = 0;
        for (uint32_t i = 0; i < offsetBytes && i < 8; ++i)
            value |= static_cast<uint64_t>(bytes[r + 1 + lengthBytes + i]) << (8 * i);
        // Sign extension from the field's last byte: a one-byte offset 0xF0 becomes -16. Eight
        // bytes fill the value already.
        if (offsetBytes < 8 && (bytes[r + lengthBytes + offsetBytes] & 0x80)) value |= ~0ull << (8 * offsetBytes);
        f.Offset = static_cast<int64_t>(value);
    }
    return f;
}

}  // namespace vantrel
