#pragma once
// Reads a partition by cluster: the one place where cluster numbers become
// drive sectors. Clusters outside anything the drive can address read as
// zeros and the read fails.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "format/ntfs_boot_sector.h"
#include "disk/sector_access.h"

namespace vantrel {

// The partition the scan and the restore work on: its drive and its geometry,
// and the NTFS volume its first sector describes when partition discovery
// found a boot sector there that fits it (nothing to check again before a
// scan).
struct SelectedPartition {
    std::string Drive;  // empty until a partition is selected
    PartitionGeometry Geometry;
    std::optional<NtfsBootSector> FirstSectorVolume = std::nullopt;
};

// Bytes [Offset, Offset + Length) of a partition.
struct PartitionStretch {
    uint64_t Offset = 0;
    uint64_t Length = 0;
};

class PartitionReader {
public:
    PartitionReader(SectorAccess& disks, const SelectedPartition& partition)
        : disks_(&disks), partition_(partition) {}

    // count clusters from cluster into buffer (count x the cluster size bytes).
    bool ReadClusters(int64_t cluster, uint64_t count, void* buffer);
    // count bytes from a byte offset inside the partition that falls on a sector boundary.
    bool ReadBytes(uint64_t partitionOffset, void* buffer, size_t count);
    // count bytes from any byte offset inside the partition: the sectors
    // that hold them are read, a record inside a larger sector too.
    bool ReadAnyBytes(uint64_t partitionOffset, void* buffer, size_t count);
    // count bytes (a sector's worth, or less than a cluster) from where a cluster begins.
    bool ReadClusterStart(int64_t cluster, void* buffer, size_t count);

    // The stretches of [partitionOffset, partitionOffset + count) that the drive could not read.
    std::vector<PartitionStretch> UnreadableWithin(uint64_t partitionOffset, uint64_t count) const;

    const PartitionGeometry& Geometry() const { return partition_.Geometry; }
    const SelectedPartition& Partition() const { return partition_; }

private:
    SectorAccess* disks_;
    SelectedPartition partition_;
};

}  // namespace vantrel
