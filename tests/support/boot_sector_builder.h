/*
 * Turns a few geometry values into one 512-byte sector, so a test sets only the field it is about
 * and keeps the defaults elsewhere.
 */
#pragma once
// NTFS boot sectors for tests, field by field.
#include <cstdint>
#include <cstring>
#include <vector>

namespace vantrel::test {

struct BootSectorFields {
    uint16_t bytesPerSector = 512;
    uint8_t sectorsPerCluster = 8;
    uint64_t totalSectors = 2000000;
    uint64_t mftCluster = 4;
    uint64_t mirrorCluster = 2;
    int8_t recordCount = -10;  // 2^10 bytes
};

inline std::vector<unsigned char> NtfsBootSectorBytes(const BootSectorFields& f = {}) {
    std::vector<unsigned char> s(512, 0);
    s[0] = 0xEB, s[1] = 0x52, s[2] = 0x90;
    std::memcpy(s.data() + 3, "NTFS    ", 8);
    // Writes v low byte first: 512 in two bytes becomes 00 02.
    auto put = [&s](size_t at, uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    put(0x0B, f.bytesPerSector, 2);
    s[0x0D] = f.sectorsPerCluster;
    put(0x28, f.totalSectors, 8);
    put(0x30, f.mftCluster, 8);
    put(0x38, f.mirrorCluster, 8);
    // -10 is stored as 0xF6; a positive value would count clusters instead of giving a power of
    // two.
    s[0x40] = static_cast<unsigned char>(f.recordCount);
    s[0x44] = 1;
    s[510] = 0x55, s[511] = 0xAA;
    return s;
}

}  // namespace vantrel::test
