/*
 * Starts from the stretches the bitmap calls free and cuts the claimed clusters out of them, after
 * turning the claims from bytes into clusters.
 */
#include "scan/unclaimed_clusters.h"

namespace vantrel {

std::vector<std::pair<uint64_t, uint64_t>> UnclaimedClusters(const ClusterBitmap& bitmap,
                                                             const DeletedFileClaims& claims, uint32_t clusterBytes) {
    std::vector<std::pair<uint64_t, uint64_t>> free;
    bitmap.AppendFree(0, bitmap.ClusterCount(), free);
    // Without a cluster size the claims cannot be converted (the division would be by zero), so
    // the free stretches go back uncut.
    if (clusterBytes == 0) return free;
    // The claims in this volume's clusters: a cluster of which any byte is claimed is claimed.
    JoinedStretches claimed;
    const JoinedStretches claimedBytes = claims.Claimed();
    // The start rounds down and the end up: with 4,096-byte clusters, bytes 5,000 to 9,000 claim
    // clusters 1 and 2.
    for (const auto& [begin, end] : claimedBytes.All())
        claimed.Add(begin / clusterBytes, (end + clusterBytes - 1) / clusterBytes - begin / clusterBytes);
    std::vector<std::pair<uint64_t, uint64_t>> out;
    for (const auto& [first, end] : free) {
        // The first cluster not yet dealt with: free [10, 20) with [12, 15) claimed gives [10,
        // 12), then [15, 20).
        uint64_t at = first;
        for (const auto& [from, to] : claimed.Within(first, end - first)) {
            if (at < from) out.emplace_back(at, from);
            at = to;
        }
        if (at < end) out.emplace_back(at, end);
    }
    return out;
}

}  // namespace vantrel
