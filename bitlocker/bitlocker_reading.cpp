/*
 * Goes through the metadata copies named by a partition's first sector until one reads and parses,
 * then answers from that copy; nothing is kept between calls, so each call reads the disk again.
 */
#include "bitlocker/bitlocker_reading.h"

#include <vector>

namespace vantrel::bitlocker {

namespace {
constexpr size_t kMetadataBytes = 64 * 1024;  // far more than a copy of the metadata takes
}  // namespace

std::optional<BitLockerMetadata> ReadBitLockerMetadata(SectorAccess& disks, const std::string& drive,
                                                       uint64_t startSector) {
    const uint32_t sector = disks.SectorSize(drive);
    // The start is recognised only from 512 bytes or more; larger sectors are read whole.
    std::vector<unsigned char> first(std::max<uint32_t>(sector, 512));
    if (!disks.ReadSectors(drive, startSector, first.data(), first.size())) return std::nullopt;
    std::vector<unsigned char> block(kMetadataBytes);
    for (uint64_t offset : BitLockerMetadataOffsets(first.data(), first.size())) {
        // Reads go by whole sectors: with 512-byte sectors, offset 1048576 becomes startSector +
        // 2048, while 1000 is skipped.
        if (offset % sector != 0) continue;
        if (!disks.ReadSectors(drive, startSector + offset / sector, block.data(), block.size())) continue;
        if (std::optional<BitLockerMetadata> metadata = ParseBitLockerMetadata(block.data(), block.size())) return metadata;
    }
    return std::nullopt;
}

bool BitLockerProtectionSuspended(SectorAccess& disks, const std::string& drive, uint64_t startSector) {
    const std::optional<BitLockerMetadata> metadata = ReadBitLockerMetadata(disks, drive, startSector);
    // Unreadable metadata also gives false, so false does not prove that protection is on.
    return metadata && metadata->ProtectionSuspended();
}

std::string BitLockerSummary(SectorAccess& disks, const std::string& drive, uint64_t startSector, uint64_t volumeBytes) {
    const std::optional<BitLockerMetadata> metadata = ReadBitLockerMetadata(disks, drive, startSector);
    return metadata ? MetadataSummary(*metadata, volumeBytes) : std::string();
}

}  // namespace vantrel::bitlocker
