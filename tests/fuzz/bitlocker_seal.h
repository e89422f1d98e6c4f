#pragma once
// Fuzzed BitLocker metadata with its checksum made to hold, so that the
// fuzzer reaches the entries behind it (it cannot find a CRC-32 by chance):
// the validation after the metadata gets version 2 and the CRC-32 of the
// bytes before it, where there is room for it.
#include <zlib.h>

#include <cstddef>
#include <cstdint>

inline void SealBitLockerMetadata(unsigned char* block, size_t size) {
    if (size < 112 || (block[10] | block[11] << 8) < 2) return;
    const uint64_t metadataBytes = block[64] | block[65] << 8 | block[66] << 16 | uint64_t{block[67]} << 24;
    const uint64_t validation = (64 + metadataBytes + 15) / 16 * 16;
    if (validation + 8 > size) return;
    block[validation + 2] = 2, block[validation + 3] = 0;
    const uint32_t crc = static_cast<uint32_t>(crc32(0L, block, static_cast<uInt>(validation)));
    for (int i = 0; i < 4; ++i) block[validation + 4 + i] = static_cast<unsigned char>(crc >> (8 * i));
}
