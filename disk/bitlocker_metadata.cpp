/*
 * Finds and decodes the BitLocker metadata that tells how a volume is encrypted and what protects
 * its key. A boot sector yields up to three byte offsets; a block read at one of them goes to the
 * parser, which walks its entries and gathers the cipher code and the protectors. The two naming
 * functions then turn those codes into text. No state is kept between calls.
 */
#include "disk/bitlocker_metadata.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "disk/little_endian.h"

namespace vantrel {
namespace {

constexpr size_t kBlockHeaderBytes = 64;
constexpr size_t kMetadataHeaderBytes = 48;
constexpr uint16_t kVolumeMasterKeyEntry = 0x0002;
constexpr size_t kEntryHeaderBytes = 8;

std::string GuidText(const unsigned char* g) {
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", ReadU32(g), ReadU16(g + 4),
                  ReadU16(g + 6), g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
    return text;
}

}  // namespace

std::vector<uint64_t> BitLockerMetadataOffsets(const unsigned char* s, size_t size) {
    std::vector<uint64_t> out;
    // The furthest read ends at byte 464 (0x1B8 + 24), so 512 bytes cover the signature and the
    // three offsets in both layouts.
    if (size < 512) return out;
    size_t at = 0;
    if (std::memcmp(s + 3, "-FVE-FS-", 8) == 0) at = 0xB0;
    else if (std::memcmp(s + 3, "MSWIN4.1", 8) == 0) at = 0x1B8;  // BitLocker To Go
    else return out;
    for (int i = 0; i < 3; ++i)
        if (const uint64_t offset = ReadU64(s + at + 8 * i); offset != 0) out.push_back(offset);
    return out;
}

std::optional<BitLockerMetadata> ParseBitLockerMetadata(const unsigned char* block, size_t size) {
    if (size < kBlockHeaderBytes + kMetadataHeaderBytes || std::memcmp(block, "-FVE-FS-", 8) != 0) return std::nullopt;
    const unsigned char* header = block + kBlockHeaderBytes;
    const uint64_t metadataBytes = ReadU32(header);
    if (metadataBytes < kMetadataHeaderBytes || ReadU32(header + 8) != kMetadataHeaderBytes) return std::nullopt;
    // metadataBytes counts from the metadata header, so the 64 bytes of the block header are
    // added: 500 gives an end at 564, or at size when the buffer is shorter.
    const uint64_t end = std::min<uint64_t>(kBlockHeaderBytes + metadataBytes, size);
    BitLockerMetadata out;
    out.EncryptionMethod = ReadU16(header + 36);
    for (uint64_t e = kBlockHeaderBytes + kMetadataHeaderBytes; e + kEntryHeaderBytes <= end;) {
        const uint16_t entryBytes = ReadU16(block + e);
        // An entry length of 0 would keep e in place forever, and one past the end would read
        // outside the block. Either ends the walk, and the protectors found so far are kept.
        if (entryBytes < kEntryHeaderBytes || e + entryBytes > end) break;
        // A volume master key: its GUID, a time, then its protection type.
        if (ReadU16(block + e + 2) == kVolumeMasterKeyEntry && entryBytes >= 36)
            out.Protectors.push_back(BitLockerProtector{ReadU16(block + e + 34), GuidText(block + e + 8)});
        e += entryBytes;
    }
    return out;
}

std::string EncryptionMethodName(uint16_t method) {
    switch (method) {
        case 0x8000: return "AES-CBC 128 with the Elephant diffuser";
        case 0x8001: return "AES-CBC 256 with the Elephant diffuser";
        case 0x8002: return "AES-CBC 128";
        case 0x8003: return "AES-CBC 256";
        case 0x8004: return "AES-XTS 128";
        case 0x8005: return "AES-XTS 256";
        default: return "an unknown cipher";
    }
}

std::string ProtectorName(uint16_t type) {
    switch (type) {
        case 0x0000: return "clear key (protection suspended)";
        case 0x0100: return "TPM";
        case 0x0200: return "startup key";
        case 0x0500: return "TPM and PIN";
        case 0x0800: return "recovery password";
        case 0x1000: return "smart card";
        case 0x2000: return "password";
        default: return "other";
    }
}

}  // namespace vantrel
