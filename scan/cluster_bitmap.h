#pragma once
// The volume's cluster bitmap ($Bitmap, MFT record 6): one bit per cluster,
// set when the volume gives the cluster to a file. A deleted file's clusters
// are free in it; any of them set now belongs to another file, and holds
// that file's bytes, not the deleted file's.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "disk/partition_reader.h"
#include "scan/file_data.h"
#include "scan/mft_records.h"

namespace vantrel {

inline constexpr uint64_t kBitmapRecord = 6;

class ClusterBitmap {
public:
    ClusterBitmap() = default;
    explicit ClusterBitmap(std::vector<unsigned char> bits) : bits_(std::move(bits)) {}

    bool Empty() const { return bits_.empty(); }
    // One bit per cluster, cluster 0 in the lowest bit of the first byte.
    const std::vector<unsigned char>& Bits() const { return bits_; }
    uint64_t ClusterCount() const { return bits_.size() * 8; }
    // The clusters of [first, first + count) in use; clusters past the end of
    // the bitmap, or before cluster 0, count as in use (no file of this volume
    // can own them).
    uint64_t CountInUse(int64_t first, uint64_t count) const;
    // The same bytes counted in clusters of another size (an earlier file
    // system's): a cluster of that size is in use when any byte of it is.
    ClusterBitmap InClustersOf(uint32_t ownBytes, uint32_t otherBytes) const;
    // The free clusters of [first, first + count) as stretches (begin, end),
    // in order, appended to out; clusters outside the bitmap are in use.
    void AppendFree(int64_t first, uint64_t count, std::vector<std::pair<uint64_t, uint64_t>>& out) const;

private:
    std::vector<unsigned char> bits_;
};

// For a deleted file: the share, 0 to 100, of its clusters that no other
// file holds now, rounded down (one lost cluster in a thousand is 99). Parts
// of the data no record describes any more count as lost. Resident and empty
// data give 100.
int RecoverablePercent(const ClusterBitmap& bitmap, const FileData& data);
// kept of total as a share from 0 to 100, rounded down; 100 of nothing.
int SharePercent(uint64_t kept, uint64_t total);

// $Bitmap read through its record and run list; nullopt when the image has
// no usable record 6 or a part of it cannot be read.
std::optional<ClusterBitmap> ReadClusterBitmap(const MftRecords& mft, PartitionReader& volume);

// The same in two halves, so that the first can be done while the disk is
// busy with the MFT: what record 6 says of the bitmap (with volume null, an
// attribute list kept outside the record is not read) and the memory for
// it, new memory costing more to touch the first time than to fill; then
// the reading of the bitmap's clusters into that memory.
struct ClusterBitmapPlan {
    FileData Data;
    std::vector<unsigned char> Bits;  // the bitmap of every cluster of the volume
};
std::optional<ClusterBitmapPlan> PlanClusterBitmap(const MftRecords& mft, PartitionReader* volume,
                                                   const PartitionGeometry& geometry);
std::optional<ClusterBitmap> ReadClusterBitmap(ClusterBitmapPlan plan, PartitionReader& volume);

}  // namespace vantrel
