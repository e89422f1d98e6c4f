#pragma once
// Little-endian fields of on-disk structures: partition tables, boot sectors,
// MFT records. The caller makes sure the bytes are there.
#include <cstdint>

namespace vantrel {

inline uint16_t ReadU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t ReadU32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline uint64_t ReadU64(const unsigned char* p) { return ReadU32(p) | static_cast<uint64_t>(ReadU32(p + 4)) << 32; }

}  // namespace vantrel
