#include "disk/partition_reader.h"

#include <cstring>

namespace vantrel {

bool PartitionReader::ReadClusters(int64_t cluster, uint64_t count, void* buffer) {
    const PartitionGeometry& g = partition_.Geometry;
    const size_t bytes = static_cast<size_t>(g.ClustersToBytes(count));
    std::optional<uint64_t> sector = g.ClusterSector(cluster);
    if (!sector) {
        std::memset(buffer, 0, bytes);
        return false;
    }
    return disks_->ReadSectors(partition_.Drive, *sector, buffer, bytes);
}

bool PartitionReader::ReadClusterStart(int64_t cluster, void* buffer, size_t count) {
    std::optional<uint64_t> sector = partition_.Geometry.ClusterSector(cluster);
    return sector && disks_->ReadSectors(partition_.Drive, *sector, buffer, count);
}

bool PartitionReader::ReadBytes(uint64_t partitionOffset, void* buffer, size_t count) {
    return disks_->ReadSectors(partition_.Drive, partition_.Geometry.DriveSectorOf(partitionOffset), buffer, count);
}

}  // namespace vantrel
