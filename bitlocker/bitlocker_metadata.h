#pragma once
// What a BitLocker volume's own metadata says in clear: its cipher and its
// key protectors (each a way to unlock it: password, recovery password,
// startup key, TPM, smart card, or a clear key when protection is suspended).
// The volume's first sector names where the three copies of the metadata
// lie (at 0xB0 for "-FVE-FS-" volumes, at 0x1B8 for BitLocker To Go); each
// copy is a block header ("-FVE-FS-", 64 bytes), a metadata header (its
// size, the volume's identifier, the encryption method) and entries, among
// them one per volume master key with its protection type.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::bitlocker {

inline constexpr uint16_t kClearKeyProtector = 0x0000;

// The kind of volume a first sector (512 bytes at least) begins: none of
// BitLocker's; one whose NTFS lies under the encryption ("-FVE-FS-" where an
// NTFS boot sector names NTFS); or BitLocker To Go (removable drives), whose
// FAT boot sector ("MSWIN4.1") carries To Go's own identifier,
// 4967d63b-2e29-4ad8-8399-f6a339e3d001, at 0x1A8.
enum class BitLockerStart { None, Volume, ToGo };
BitLockerStart BitLockerStartOf(const unsigned char* firstSector, size_t size);

struct BitLockerProtector {
    uint16_t Type = 0;       // as the metadata stores it (0x0800 recovery password, ...)
    std::string Identifier;  // the key's GUID, "3e55195c-8811-4d9b-97b4-2b9e5f8f5384"
    // The volume master key this protector encrypts (an AES-CCM value: a
    // 12-byte nonce, then the encrypted MAC and key container).
    std::vector<unsigned char> EncryptedMasterKey;
    // Of a clear key protector (protection suspended): the 256-bit key kept in clear.
    std::vector<unsigned char> ClearKey;
    // Of a password or recovery password protector: the salt of its key stretching.
    std::vector<unsigned char> Salt;
};

struct BitLockerMetadata {
    uint16_t EncryptionMethod = 0;  // 0x8000 to 0x8005
    std::vector<BitLockerProtector> Protectors;
    // The volume's encryption key, encrypted with the volume master key (an AES-CCM value).
    std::vector<unsigned char> EncryptedVolumeKey;
    // From the block header (version 2): the bytes of the volume still
    // encrypted from its start (0: all of it), the three metadata copies'
    // offsets, and where the volume's first sectors are kept (encrypted)
    // instead of their own place, and how many bytes of them.
    uint64_t EncryptedBytes = 0;
    // From the block header: the volume's state of conversion now and the
    // one it is going to (kEncrypted both, once Windows has encrypted it all).
    uint16_t CurrentState = 0, NextState = 0;
    std::vector<uint64_t> MetadataOffsets;
    uint64_t VolumeHeaderOffset = 0;
    uint64_t VolumeHeaderBytes = 0;
    uint32_t VolumeHeaderSectors = 0;  // as the block header counts them, when no entry gives the bytes

    // Protection suspended: a clear key protector opens the volume without any key of the user's.
    bool ProtectionSuspended() const;
    // Windows has not done converting it: encrypting or decrypting, going on
    // or paused. Its first EncryptedBytes are encrypted, the rest is in clear.
    bool PartlyConverted() const;
    // Whether a protector needs what stays with the computer the volume was
    // made on (its TPM) or a smart card: read elsewhere, such a volume opens
    // with its recovery password.
    bool HasProtectorNeedingItsComputer() const;
};

// The partition byte offsets of the metadata copies the volume's first
// sector names; none when it is no BitLocker volume's.
std::vector<uint64_t> BitLockerMetadataOffsets(const unsigned char* firstSector, size_t size);

// A metadata copy: its block as read from its offset (at least the block
// header, the metadata and its validation); nullopt when it is not one, or
// a damaged one (its metadata runs past its block, or its checksum fails).
// Every reader tries the copies in turn.
std::optional<BitLockerMetadata> ParseBitLockerMetadata(const unsigned char* block, size_t size);

// Whether the copy's checksum holds: the CRC-32 Windows 7 and later keep
// after the metadata (true for a copy of a kind that keeps none).
bool BitLockerMetadataChecksumHolds(const unsigned char* block, size_t size);

// "AES-XTS 128", "AES-CBC 256 with the Elephant diffuser", ...
std::string EncryptionMethodName(uint16_t method);
// "password", "recovery password", "startup key", "TPM", "TPM and PIN", "smart card", "clear key", ...
std::string ProtectorName(uint16_t type);
// The states of conversion a block header names.
inline constexpr uint16_t kDecrypted = 1, kConverting = 2, kEncryptingOnWrite = 3, kEncrypted = 4, kConversionPaused = 5;

// "AES-XTS 128; key protectors: password, recovery password", and how far a
// conversion has come ("; being encrypted: 40 % encrypted, the rest in
// clear") for a volume of volumeBytes (0: not known).
std::string MetadataSummary(const BitLockerMetadata& metadata, uint64_t volumeBytes = 0);

}  // namespace vantrel::bitlocker
