/*
 * Turns cluster numbers into sector and byte positions, refusing those whose result would not fit.
 */
#include "base/geometry.h"

#include <limits>

namespace vantrel {

std::optional<uint64_t> PartitionGeometry::ClusterSector(int64_t cluster) const {
    if (cluster < 0) return std::nullopt;
    const uint64_t perCluster = SectorsPerCluster();
    const uint64_t limit = std::numeric_limits<uint64_t>::max() / 2;
    // Dividing the limit avoids a product that could itself wrap. With FirstSector 2048 and 8
    // sectors per cluster, cluster 10 passes and gives 2128.
    if (perCluster != 0 && static_cast<uint64_t>(cluster) > (limit - FirstSector) / perCluster) return std::nullopt;
    return FirstSector + static_cast<uint64_t>(cluster) * perCluster;
}

std::optional<uint64_t> PartitionGeometry::ClusterByte(int64_t cluster) const {
    if (cluster < 0) return std::nullopt;
    if (BytesPerCluster != 0 && static_cast<uint64_t>(cluster) > std::numeric_limits<uint64_t>::max() / BytesPerCluster)
        return std::nullopt;
    return ClustersToBytes(static_cast<uint64_t>(cluster));
}

}  // namespace vantrel
