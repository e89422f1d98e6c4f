#pragma once
// Where a partition lies on its drive and how its file system cuts it up:
// sectors, clusters and MFT records. It travels with the selected partition
// from the drive list to the scan and the restore, and every conversion
// between clusters, sectors and bytes goes through it.
#include <cstdint>
#include <optional>

namespace vantrel {

struct PartitionGeometry {
    uint64_t FirstSector = 0;  // on the drive, in the drive's sectors
    uint64_t SectorCount = 0;
    uint32_t BytesPerSector = 512;
    uint32_t BytesPerCluster = 4096;
    uint32_t BytesPerRecord = 1024;  // one MFT record

    uint32_t SectorsPerCluster() const { return BytesPerCluster / BytesPerSector; }
    uint64_t ByteSize() const { return SectorCount * BytesPerSector; }
    uint64_t ClusterCount() const { return ByteSize() / BytesPerCluster; }
    uint64_t ClustersToBytes(uint64_t clusters) const { return clusters * BytesPerCluster; }
    // The drive sector of a byte offset inside the partition.
    uint64_t DriveSectorOf(uint64_t partitionByte) const { return FirstSector + partitionByte / BytesPerSector; }
    // The drive sector where a cluster begins; nullopt for a negative cluster
    // or one so far out that its sector number would overflow.
    std::optional<uint64_t> ClusterSector(int64_t cluster) const;
    // The byte of the partition where a cluster begins; nullopt for a
    // negative cluster or one so far out that its byte would overflow.
    std::optional<uint64_t> ClusterByte(int64_t cluster) const;
    // The first byte of the partition on the drive.
    uint64_t DriveByteOffset() const { return FirstSector * BytesPerSector; }
};

}  // namespace vantrel
