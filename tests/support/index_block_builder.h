#pragma once
// Builds folders' index blocks ("INDX") byte by byte, laid out as NTFS lays
// them out: entries in use, the end marker, bytes left in slack after it,
// and the update sequence over the last two bytes of each 512.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vantrel::test {

inline void WriteU16(unsigned char* p, uint16_t v) {
    for (int i = 0; i < 2; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void WriteU32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void WriteU64(unsigned char* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline constexpr int64_t k2024 = 133485408000000000;  // 2024-01-01 as a file time

// One index entry: the file's reference, then its $FILE_NAME key.
inline std::vector<unsigned char> Entry(uint64_t reference, const std::u16string& name, uint64_t size,
                                 uint8_t space = 1, uint32_t attributes = 0x20) {
    const size_t keyBytes = 0x42 + 2 * name.size(), entryBytes = (0x10 + keyBytes + 7) & ~size_t{7};
    std::vector<unsigned char> e(entryBytes, 0);
    WriteU64(e.data(), reference);
    WriteU16(e.data() + 8, static_cast<uint16_t>(entryBytes));
    WriteU16(e.data() + 10, static_cast<uint16_t>(keyBytes));
    unsigned char* key = e.data() + 0x10;
    WriteU64(key, uint64_t{1} << 48 | 40);  // in folder 40
    for (int t = 0; t < 4; ++t) WriteU64(key + 8 + 8 * t, static_cast<uint64_t>(k2024 + t));
    WriteU64(key + 0x28, (size + 4095) / 4096 * 4096);
    WriteU64(key + 0x30, size);
    WriteU32(key + 0x38, attributes);
    key[0x40] = static_cast<unsigned char>(name.size());
    key[0x41] = space;
    for (size_t i = 0; i < name.size(); ++i) WriteU16(key + 0x42 + 2 * i, name[i]);
    return e;
}

// A 4 KiB block: the entries in use, the end marker, and after it the
// bytes in slack. The update sequence covers the last two bytes of each
// 512, as it does on the disk.
inline std::vector<unsigned char> Block(const std::vector<std::vector<unsigned char>>& inUse,
                                 const std::vector<unsigned char>& slack) {
    std::vector<unsigned char> b(4096, 0);
    std::memcpy(b.data(), "INDX", 4);
    WriteU16(b.data() + 4, 0x28);
    WriteU16(b.data() + 6, 9);
    size_t at = 0x40;
    for (const auto& e : inUse) {
        std::memcpy(b.data() + at, e.data(), e.size());
        at += e.size();
    }
    WriteU16(b.data() + at + 8, 0x10);
    WriteU16(b.data() + at + 12, 0x02);  // the end marker
    at += 0x10;
    std::copy(slack.begin(), slack.end(), b.begin() + static_cast<long>(at));
    WriteU32(b.data() + 0x18, 0x40 - 0x18);
    WriteU32(b.data() + 0x1C, static_cast<uint32_t>(at - 0x18));
    WriteU32(b.data() + 0x20, 4096 - 0x18);
    WriteU16(b.data() + 0x28, 0x0707);
    for (int i = 1; i <= 8; ++i) {
        std::memcpy(b.data() + 0x28 + 2 * i, b.data() + 512 * i - 2, 2);
        WriteU16(b.data() + 512 * i - 2, 0x0707);
    }
    return b;
}

}  // namespace vantrel::test
