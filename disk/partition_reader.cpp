/*
 * Turns cluster numbers and partition byte offsets into drive sectors and passes the reads on to
 * the drive access object. That object is held by pointer and must outlive the reader, while the
 * selected partition is copied.
 */
#include "disk/partition_reader.h"

#include <cstring>
#include <vector>

namespace vantrel {

bool PartitionReader::ReadClusters(int64_t cluster, uint64_t count, void* buffer) {
    const PartitionGeometry& g = partition_.Geometry;
    const size_t bytes = static_cast<size_t>(g.ClustersToBytes(count));
    std::optional<uint64_t> sector = g.ClusterSector(cluster);
    if (!sector) {
        // The caller gets zeros and not old buffer contents; ReadClusterStart, by contrast, leaves
        // the buffer as it was for such a cluster.
        std::memset(buffer, 0, bytes);
        return false;
    }
    return disks_->ReadSectors(partition_.Drive, *sector, buffer, bytes);
}

std::vector<PartitionStretch> PartitionReader::UnreadableWithin(uint64_t partitionOffset, uint64_t count) const {
    const uint64_t start = partition_.Geometry.DriveByteOffset();
    std::vector<PartitionStretch> out;
    // The drive reports its stretches in drive offsets, so the partition's start is added for the
    // question and taken off each answer.
    for (const DriveStretch& s : disks_->UnreadableWithin(partition_.Drive, start + partitionOffset, count))
        out.push_back(PartitionStretch{s.Offset - start, s.Length});
    return out;
}

bool PartitionReader::ReadClusterStart(int64_t cluster, void* buffer, size_t count) {
    std::optional<uint64_t> sector = partition_.Geometry.ClusterSector(cluster);
    return sector && disks_->ReadSectors(partition_.Drive, *sector, buffer, count);
}

bool PartitionReader::ReadBytes(uint64_t partitionOffset, void* buffer, size_t count) {
    return disks_->ReadSectors(partition_.Drive, partition_.Geometry.DriveSectorOf(partitionOffset), buffer, count);
}

bool PartitionReader::ReadAnyBytes(uint64_t partitionOffset, void* buffer, size_t count) {
    const uint64_t sector = partition_.Geometry.BytesPerSector;
    if (sector == 0) return false;
    const uint64_t lead = partitionOffset % sector;
    if (lead == 0 && count % sector == 0) return ReadBytes(partitionOffset, buffer, count);
    // Rounds up to whole sectors from the one that holds the first byte. With 4,096-byte sectors,
    // 1,024 bytes at offset 5,120 have a lead of 1,024: one sector is read from offset 4,096 and
    // the bytes are copied from its position 1,024.
    std::vector<unsigned char> sectors(static_cast<size_t>((lead + count + sector - 1) / sector * sector));
    if (!ReadBytes(partitionOffset - lead, sectors.data(), sectors.size())) return false;
    std::memcpy(buffer, sectors.data() + lead, count);
    return true;
}

}  // namespace vantrel
