#pragma once
// The clusters a carving of file contents reads: those the cluster bitmap
// calls free and no listed deleted file claims (of the current volume or of
// an earlier file system). Whatever a record still describes is restored by
// its record, with its name; carving it again would only list it twice.
#include <cstdint>
#include <utility>
#include <vector>

#include "scan/cluster_bitmap.h"
#include "scan/deleted_file_claims.h"

namespace vantrel {

// Stretches [first, end) of clusters of clusterBytes, in order.
std::vector<std::pair<uint64_t, uint64_t>> UnclaimedClusters(const ClusterBitmap& bitmap,
                                                             const DeletedFileClaims& claims, uint32_t clusterBytes);

}  // namespace vantrel
