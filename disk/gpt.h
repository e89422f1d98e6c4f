#pragma once
// The GUID partition table: a header at LBA 1 (its copy at the disk's last
// LBA) and an array of partition entries, both guarded by CRC32. Every size
// and count in a header is checked and bounded before it is used.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

using Guid = std::array<uint8_t, 16>;  // as stored on the disk

// EBD0A0A2-B9E5-4433-87C0-68B6B72699C7: "basic data", the type Windows gives NTFS (and FAT and exFAT) partitions.
extern const Guid kBasicDataPartition;

struct GptHeader {
    uint64_t CurrentLba = 0;
    uint64_t BackupLba = 0;
    uint64_t FirstUsableLba = 0;
    uint64_t LastUsableLba = 0;
    uint64_t EntriesLba = 0;
    uint32_t EntryCount = 0;
    uint32_t EntrySize = 0;
    uint32_t EntriesCrc = 0;

    uint64_t EntriesBytes() const { return uint64_t{EntryCount} * EntrySize; }
};

struct GptEntry {
    Guid Type{};
    uint64_t FirstLba = 0;
    uint64_t LastLba = 0;  // inclusive
};

// The largest entry array read: 128 entries of 128 bytes is usual.
inline constexpr uint64_t kLargestGptEntryArray = 1u << 20;

// A header sector read at lba; nullopt when its signature, size, CRC, own
// place or entry layout is wrong.
std::optional<GptHeader> ParseGptHeader(const unsigned char* sector, size_t sectorSize, uint64_t lba);

// The used entries of an array (type not all zeros, first LBA not past the
// last), in entry order; nullopt when the array's CRC does not match.
std::optional<std::vector<GptEntry>> ParseGptEntries(const unsigned char* bytes, size_t size, const GptHeader& header);

}  // namespace vantrel
