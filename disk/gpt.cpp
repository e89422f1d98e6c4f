/*
 * Checks and decodes the two parts of a GUID partition table from sectors already in memory. The
 * header is parsed first, because it gives the entry array's place, size and CRC; the array is
 * then read and handed over with that header. The entry parser relies on the limits the header
 * parser enforces.
 */
#include "disk/gpt.h"

#include <zlib.h>

#include <cstring>

#include "base/little_endian.h"

namespace vantrel {

const Guid kBasicDataPartition = {0xA2, 0xA0, 0xD0, 0xEB, 0xE5, 0xB9, 0x33, 0x44,
                                  0x87, 0xC0, 0x68, 0xB6, 0xB7, 0x26, 0x99, 0xC7};

namespace {

constexpr uint32_t kSmallestHeader = 92;
constexpr uint32_t kSmallestEntry = 128;
constexpr uint32_t kLargestEntry = 4096;

uint32_t Crc32(const unsigned char* bytes, size_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes the length as a uInt, which can be narrower than size_t, so the bytes go in by
    // pieces of at most 1 GiB with the CRC carried along.
    while (size > 0) {
        const uInt piece = static_cast<uInt>(size < (1u << 30) ? size : (1u << 30));
        crc = crc32(crc, bytes, piece);
        bytes += piece;
        size -= piece;
    }
    return static_cast<uint32_t>(crc);
}

}  // namespace

std::optional<GptHeader> ParseGptHeader(const unsigned char* s, size_t sectorSize, uint64_t lba) {
    if (sectorSize < 512 || std::memcmp(s, "EFI PART", 8) != 0) return std::nullopt;
    const uint32_t headerSize = ReadU32(s + 12);
    // This bound must come before the copy below, which reads headerSize bytes from a buffer of
    // sectorSize.
    if (headerSize < kSmallestHeader || headerSize > sectorSize) return std::nullopt;
    // The CRC covers the header with its own CRC field taken as zero.
    std::vector<unsigned char> copy(s, s + headerSize);
    std::memset(copy.data() + 16, 0, 4);
    if (Crc32(copy.data(), copy.size()) != ReadU32(s + 16)) return std::nullopt;

    GptHeader h;
    h.CurrentLba = ReadU64(s + 24);
    h.BackupLba = ReadU64(s + 32);
    h.FirstUsableLba = ReadU64(s + 40);
    h.LastUsableLba = ReadU64(s + 48);
    h.EntriesLba = ReadU64(s + 72);
    h.EntryCount = ReadU32(s + 80);
    h.EntrySize = ReadU32(s + 84);
    h.EntriesCrc = ReadU32(s + 88);
    // A header names its own LBA, so the backup header found at LBA 1 is refused even though its
    // CRC is right.
    if (h.CurrentLba != lba || h.FirstUsableLba > h.LastUsableLba) return std::nullopt;
    if (h.EntrySize < kSmallestEntry || h.EntrySize > kLargestEntry || h.EntrySize % 8 != 0) return std::nullopt;
    // The product is taken in 64 bits and cannot wrap. With 128-byte entries the limit of 1 MiB
    // allows 8,192 of them.
    if (h.EntryCount == 0 || h.EntriesBytes() > kLargestGptEntryArray) return std::nullopt;
    return h;
}

std::optional<std::vector<GptEntry>> ParseGptEntries(const unsigned char* bytes, size_t size, const GptHeader& header) {
    // The size is compared first, so the CRC never runs past the buffer.
    if (size < header.EntriesBytes() || Crc32(bytes, header.EntriesBytes()) != header.EntriesCrc) return std::nullopt;
    std::vector<GptEntry> entries;
    for (uint32_t i = 0; i < header.EntryCount; ++i) {
        const unsigned char* e = bytes + uint64_t{i} * header.EntrySize;
        GptEntry entry;
        std::memcpy(entry.Type.data(), e, 16);
        entry.FirstLba = ReadU64(e + 32);
        entry.LastLba = ReadU64(e + 40);
        if (entry.Type == Guid{} || entry.FirstLba > entry.LastLba) continue;
        entries.push_back(entry);
    }
    return entries;
}

}  // namespace vantrel
