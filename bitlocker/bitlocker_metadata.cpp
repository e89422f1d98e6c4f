/*
 * Turns bytes already in memory into a description of a BitLocker volume; nothing here reads the
 * disk or decrypts. A first sector is classified, and its kind decides where the offsets of the
 * metadata copies are taken from. A block read from such an offset is then checked for signature,
 * sizes and checksum before its entries are walked. One bounded walk serves both the entries and
 * the properties nested inside a master key entry. The functions share no state, and the names and
 * the summary work from the parsed result alone.
 */
#include "bitlocker/bitlocker_metadata.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <zlib.h>

#include "base/little_endian.h"

namespace vantrel::bitlocker {
namespace {

constexpr size_t kBlockHeaderBytes = 64;
constexpr size_t kMetadataHeaderBytes = 48;
constexpr uint16_t kVolumeMasterKeyEntry = 0x0002;
constexpr uint16_t kVolumeKeyEntry = 0x0003;
constexpr uint16_t kVolumeHeaderEntry = 0x000f;
constexpr uint16_t kKeyValue = 0x0001;
constexpr uint16_t kStretchKeyValue = 0x0003;
constexpr uint16_t kAesCcmValue = 0x0005;
constexpr size_t kEntryHeaderBytes = 8;
// After the metadata, at its end rounded up to 16 bytes: the validation of
// the copy (2 bytes, its version 2, then the CRC-32 of every byte of the
// block before it), followed by a value Windows checks with the volume's key.
constexpr size_t kValidationBytes = 8;
constexpr uint16_t kValidationVersion = 2;
// A volume master key entry's value: its GUID, a time, 2 bytes, its protection type, then its properties.
constexpr size_t kMasterKeyPropertiesAt = kEntryHeaderBytes + 28;

// Calls visit(entry offset, entry bytes) for each entry in [from, end) of block.
template <class Visit>
void ForEachEntry(const unsigned char* block, uint64_t from, uint64_t end, Visit&& visit) {
    // The size check does two jobs: a size below 8, such as 0, would keep the walk from moving
    // past an entry header, and a size past the end would let visit read outside the range. Either
    // one ends the walk quietly, and the entries visited before it stay valid. With from 112 and
    // end 200, an entry of 40 bytes leads to 152; one of 60 bytes there would reach 212, so the
    // walk stops.
    for (uint64_t e = from; e + kEntryHeaderBytes <= end;) {
        const uint16_t entryBytes = ReadU16(block + e);
        if (entryBytes < kEntryHeaderBytes || e + entryBytes > end) break;
        visit(e, entryBytes);
        e += entryBytes;
    }
}

// Needs entryBytes of at least 8, or the range would run backwards; ForEachEntry guarantees this
// for what it visits. An entry of exactly 8 bytes gives an empty value.
std::vector<unsigned char> ValueOf(const unsigned char* block, uint64_t entry, uint16_t entryBytes) {
    return std::vector<unsigned char>(block + entry + kEntryHeaderBytes, block + entry + entryBytes);
}

// The first three fields are stored little-endian and the last eight bytes in reading order, so 3b
// d6 67 49 29 2e d8 4a 83 99 prints as 4967d63b-2e29-4ad8-8399. The text takes 36 characters and a
// terminator, which fits the buffer.
std::string GuidText(const unsigned char* g) {
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", ReadU32(g), ReadU16(g + 4),
                  ReadU16(g + 6), g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
    return text;
}

}  // namespace

BitLockerStart BitLockerStartOf(const unsigned char* s, size_t size) {
    static constexpr unsigned char kToGo[16] = {0x3b, 0xd6, 0x67, 0x49, 0x29, 0x2e, 0xd8, 0x4a,
                                                0x83, 0x99, 0xf6, 0xa3, 0x39, 0xe3, 0xd0, 0x01};
    // This bound also covers BitLockerMetadataOffsets, whose furthest read ends at 0x1B8 + 24 =
    // 464.
    if (size < 512) return BitLockerStart::None;
    if (std::memcmp(s + 3, "-FVE-FS-", 8) == 0) return BitLockerStart::Volume;
    // Ordinary FAT volumes can carry MSWIN4.1 too, so the identifier has to match as well.
    if (std::memcmp(s + 3, "MSWIN4.1", 8) == 0 && std::memcmp(s + 0x1A8, kToGo, sizeof kToGo) == 0)
        return BitLockerStart::ToGo;
    return BitLockerStart::None;
}

std::vector<uint64_t> BitLockerMetadataOffsets(const unsigned char* s, size_t size) {
    std::vector<uint64_t> out;
    size_t at = 0;
    switch (BitLockerStartOf(s, size)) {
        case BitLockerStart::Volume: at = 0xB0; break;
        case BitLockerStart::ToGo: at = 0x1B8; break;
        case BitLockerStart::None: return out;
    }
    // A zero offset means no copy is named there and is left out, so the result can hold fewer
    // than three offsets, or none even for a BitLocker volume.
    for (int i = 0; i < 3; ++i)
        if (const uint64_t offset = ReadU64(s + at + 8 * i); offset != 0) out.push_back(offset);
    return out;
}

bool BitLockerMetadataChecksumHolds(const unsigned char* block, size_t size) {
    if (size < kBlockHeaderBytes + kMetadataHeaderBytes || ReadU16(block + 10) < 2) return true;  // Vista keeps none
    // The stored size counts from the end of the block header. The sum is made in 64 bits so that
    // a damaged size near 2^32 cannot wrap to a small value and pass the bound below.
    const uint64_t metadataEnd = kBlockHeaderBytes + uint64_t{ReadU32(block + kBlockHeaderBytes)};
    // A metadata size of 500 ends at 564, which rounds up to 576: the version is then at 578, the
    // CRC at 580, and the block must hold 584 bytes.
    const uint64_t validation = (metadataEnd + 15) / 16 * 16;
    if (validation + kValidationBytes > size) return false;
    if (ReadU16(block + validation + 2) != kValidationVersion) return true;  // a kind this reader does not know
    const uint32_t stored = ReadU32(block + validation + 4);
    return static_cast<uint32_t>(crc32(0L, block, static_cast<uInt>(validation))) == stored;
}

std::optional<BitLockerMetadata> ParseBitLockerMetadata(const unsigned char* block, size_t size) {
    // These 112 bytes cover every fixed header field read below, so those reads need no checks of
    // their own.
    if (size < kBlockHeaderBytes + kMetadataHeaderBytes || std::memcmp(block, "-FVE-FS-", 8) != 0) return std::nullopt;
    const unsigned char* header = block + kBlockHeaderBytes;
    const uint64_t metadataBytes = ReadU32(header);
    // The size includes the metadata header itself: 48 means no entries, which still parses and
    // leaves Protectors empty, while less would put the end before the first entry.
    if (metadataBytes < kMetadataHeaderBytes || ReadU32(header + 8) != kMetadataHeaderBytes) return std::nullopt;
    // A copy whose metadata runs past its block, or whose checksum fails, is damaged: another copy serves.
    if (kBlockHeaderBytes + metadataBytes > size || !BitLockerMetadataChecksumHolds(block, size)) return std::nullopt;
    const uint64_t end = kBlockHeaderBytes + metadataBytes;
    BitLockerMetadata out;
    out.EncryptionMethod = ReadU16(header + 36);
    // For an older block these fields stay 0, which PartlyConverted takes as no conversion under
    // way. Unlike BitLockerMetadataOffsets, the list filled here keeps zero offsets, so position i
    // stays copy i.
    if (ReadU16(block + 10) >= 2) {  // the block header of Windows 7 and later
        out.CurrentState = ReadU16(block + 12);
        out.NextState = ReadU16(block + 14);
        out.EncryptedBytes = ReadU64(block + 16);
        out.VolumeHeaderSectors = ReadU32(block + 28);
        for (int i = 0; i < 3; ++i) out.MetadataOffsets.push_back(ReadU64(block + 32 + 8 * i));
        out.VolumeHeaderOffset = ReadU64(block + 56);
    }
    ForEachEntry(block, kBlockHeaderBytes + kMetadataHeaderBytes, end, [&](uint64_t e, uint16_t entryBytes) {
        const uint16_t type = ReadU16(block + e + 2), value = ReadU16(block + e + 4);
        if (type == kVolumeMasterKeyEntry && entryBytes >= kMasterKeyPropertiesAt) {
            // The type is set before the properties are walked because the walk tests it: a plain
            // key is kept only for a clear key protector.
            BitLockerProtector protector{ReadU16(block + e + 34), GuidText(block + e + 8), {}, {}, {}};
            // The inner walk ends with this entry, which the outer walk has already bounded, so a
            // damaged property cannot reach into the next entry.
            ForEachEntry(block, e + kMasterKeyPropertiesAt, e + entryBytes, [&](uint64_t p, uint16_t propertyBytes) {
                const uint16_t propertyValue = ReadU16(block + p + 4);
                // A key value: its encryption method (4 bytes), then the key.
                if (propertyValue == kKeyValue && propertyBytes >= kEntryHeaderBytes + 4 &&
                    protector.Type == kClearKeyProtector)
                    protector.ClearKey.assign(block + p + kEntryHeaderBytes + 4, block + p + propertyBytes);
                // A stretch key: its encryption method (4 bytes), its salt (16), then an entry of its own.
                if (propertyValue == kStretchKeyValue && propertyBytes >= kEntryHeaderBytes + 20)
                    protector.Salt.assign(block + p + kEntryHeaderBytes + 4, block + p + kEntryHeaderBytes + 20);
                // Should a protector hold several such values, the last one stays.
                if (propertyValue == kAesCcmValue) protector.EncryptedMasterKey = ValueOf(block, p, propertyBytes);
            });
            out.Protectors.push_back(std::move(protector));
        } else if (type == kVolumeKeyEntry && value == kAesCcmValue) {
            out.EncryptedVolumeKey = ValueOf(block, e, entryBytes);
        } else if (type == kVolumeHeaderEntry && value == kVolumeHeaderEntry && entryBytes >= kEntryHeaderBytes + 16) {
            // Entries are walked after the block header is read, so this offset replaces the one
            // taken from there.
            out.VolumeHeaderOffset = ReadU64(block + e + kEntryHeaderBytes);
            out.VolumeHeaderBytes = ReadU64(block + e + kEntryHeaderBytes + 8);
        }
    });
    return out;
}

// Goes by the type alone, so the answer does not depend on ClearKey having been filled.
bool BitLockerMetadata::ProtectionSuspended() const {
    return std::any_of(Protectors.begin(), Protectors.end(),
                       [](const BitLockerProtector& p) { return p.Type == kClearKeyProtector; });
}

// One matching protector is enough, even beside a recovery password. The bit test takes 0x0100 and
// 0x0500 alike, while 0x0200, 0x0800 and 0x2000 lack that bit.
bool BitLockerMetadata::HasProtectorNeedingItsComputer() const {
    // Every kind with the TPM (0x0100 alone, or with a PIN or a startup key), and the smart card.
    return std::any_of(Protectors.begin(), Protectors.end(),
                       [](const BitLockerProtector& p) { return (p.Type & 0x0100) != 0 || p.Type == 0x1000; });
}

// The default also covers 0, so a summary can be built for a method not listed here.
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

// An encrypted volume counts once its next state differs: 4 going to 1 is true, while 4 with 4 or
// with 0 is false. A current state of 0 or 1 gives false whatever comes next.
bool BitLockerMetadata::PartlyConverted() const {
    return CurrentState == kConverting || CurrentState == kConversionPaused || CurrentState == kEncryptingOnWrite ||
           (CurrentState == kEncrypted && NextState != 0 && NextState != kEncrypted);
}

std::string MetadataSummary(const BitLockerMetadata& metadata, uint64_t volumeBytes) {
    std::string text = EncryptionMethodName(metadata.EncryptionMethod) + "; key protectors:";
    for (size_t i = 0; i < metadata.Protectors.size(); ++i)
        text += (i ? ", " : " ") + ProtectorName(metadata.Protectors[i].Type);
    if (!metadata.PartlyConverted()) return text;
    const bool decrypting = metadata.NextState == kDecrypted;
    // The paused state does not tell its direction; only the next state does. It is tested first,
    // so a paused decryption is not reported as running.
    text += metadata.CurrentState == kConversionPaused ? (decrypting ? "; decryption paused" : "; encryption paused")
            : metadata.CurrentState == kEncryptingOnWrite ? "; being encrypted as data is written"
            : decrypting                                  ? "; being decrypted"
                                                          : "; being encrypted";
    // An encrypted count of 0 stands for the whole volume, so it gets no percentage, nor does a
    // count that reaches the volume's size. Multiplying before dividing keeps the fraction, and
    // the result rounds down: 996 of 1000 bytes gives 99.
    if (volumeBytes > 0 && metadata.EncryptedBytes > 0 && metadata.EncryptedBytes < volumeBytes)
        text += ": " + std::to_string(metadata.EncryptedBytes * 100 / volumeBytes) + " % encrypted, the rest in clear";
    return text;
}

}  // namespace vantrel::bitlocker
