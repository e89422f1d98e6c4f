#pragma once
// The NTFS boot sector: how the volume cuts itself up and where its MFT and
// the MFT's mirror begin. Every field is checked; a boot sector with any field
// out of bounds is no NTFS boot sector at all.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/geometry.h"

namespace vantrel {

struct NtfsBootSector {
    uint32_t BytesPerSector = 0;   // 256 to 4096
    uint32_t BytesPerCluster = 0;  // up to 2 MiB
    uint32_t BytesPerRecord = 0;   // one MFT record
    uint64_t TotalSectors = 0;     // of the volume, in its own sectors
    uint64_t MftCluster = 0;
    uint64_t MftMirrorCluster = 0;

    uint64_t VolumeBytes() const { return TotalSectors * BytesPerSector; }
    uint64_t ClusterCount() const { return VolumeBytes() / BytesPerCluster; }
};

// The fields of an NTFS boot sector ("NTFS    " at byte 3, 0x55 0xAA at
// byte 510); nullopt when it is none or a field fails its check.
std::optional<NtfsBootSector> ParseNtfsBootSector(const unsigned char* sector, size_t size);

// Whether the volume fits the partition (with the partition's last sector,
// where NTFS keeps its backup boot sector) and the drive can address its
// clusters.
bool VolumeFitsPartition(const NtfsBootSector& volume, const PartitionGeometry& partition);

// The partition's geometry cut to the volume: its cluster and record sizes,
// and its sectors (the volume ends before the partition's last sector, which
// holds the backup boot sector).
PartitionGeometry WithVolumeSizes(PartitionGeometry partition, const NtfsBootSector& volume);

}  // namespace vantrel
