/*
 * Keeps one bit per cluster, answers which clusters are taken or free, and turns that into the
 * share of a file that can be recovered. Loading goes in two steps: PlanClusterBitmap decodes the
 * bitmap's record and provides the memory, then ReadClusterBitmap fills it from the volume unless
 * the record held the bits itself. RecoverablePercent counts through CountInUse, so a run lying
 * outside the bitmap lowers a file's share.
 */
#include "scan/cluster_bitmap.h"

#include <algorithm>
#include <bit>

#include "scan/attribute_value.h"

namespace vantrel {
uint64_t ClusterBitmap::CountInUse(int64_t first, uint64_t count) const {
    uint64_t inUse = 0;
    if (first < 0) {
        // Adding 1 before negating keeps the lowest int64_t from overflowing. For first = -3 and
        // count = 5, before is 3, and the 2 clusters left are counted from cluster 0.
        const uint64_t before = std::min<uint64_t>(count, static_cast<uint64_t>(-(first + 1)) + 1);
        inUse += before;
        count -= before;
        first = 0;
    }
    const uint64_t clusters = ClusterCount();
    uint64_t at = static_cast<uint64_t>(first);
    if (at >= clusters) return inUse + count;
    const uint64_t inside = std::min(count, clusters - at);
    // What reaches past the end of the bitmap is added as in use here, so the bit reads below stay
    // inside bits_.
    inUse += count - inside;
    uint64_t end = at + inside;
    auto bit = [this](uint64_t c) { return (bits_[c / 8] >> (c % 8)) & 1u; };
    while (at < end && at % 8 != 0) inUse += bit(at++);
    for (; at + 8 <= end; at += 8) inUse += static_cast<uint64_t>(std::popcount(bits_[at / 8]));
    while (at < end) inUse += bit(at++);
    return inUse;
}

ClusterBitmap ClusterBitmap::InClustersOf(uint32_t ownBytes, uint32_t otherBytes) const {
    if (ownBytes == 0 || otherBytes == 0) return {};
    const uint64_t bytes = ClusterCount() * ownBytes;
    const uint64_t count = bytes / otherBytes;
    std::vector<unsigned char> bits((count + 7) / 8, 0);
    for (uint64_t c = 0; c < count; ++c) {
        // The start is rounded down and the end up, so that each own cluster touched is looked at.
        // With 4096-byte own clusters and 1024-byte others, cluster 5 covers bytes 5120 to 6144
        // and gives [1, 2); with 512 and 4096, cluster 1 gives [8, 16).
        const uint64_t first = c * otherBytes / ownBytes, end = ((c + 1) * otherBytes + ownBytes - 1) / ownBytes;
        if (CountInUse(static_cast<int64_t>(first), end - first) > 0) bits[c / 8] |= static_cast<unsigned char>(1u << (c % 8));
    }
    return ClusterBitmap(std::move(bits));
}

void ClusterBitmap::AppendFree(int64_t first, uint64_t count,
                               std::vector<std::pair<uint64_t, uint64_t>>& out) const {
    if (first < 0) {
        const uint64_t before = std::min<uint64_t>(count, static_cast<uint64_t>(-(first + 1)) + 1);
        count -= before;
        first = 0;
    }
    uint64_t at = static_cast<uint64_t>(first);
    const uint64_t clusters = ClusterCount();
    if (at >= clusters) return;
    const uint64_t end = at + std::min(count, clusters - at);
    auto bit = [this](uint64_t c) { return (bits_[c / 8] >> (c % 8)) & 1u; };
    // Whole bytes of one kind are passed at once.
    auto next = [&](uint64_t c, unsigned wanted) {
        while (c < end) {
            // A byte can be skipped only from its first bit and when it lies wholly before end.
            // Looking for a free cluster passes 0xFF bytes, looking for a used one passes 0x00
            // bytes.
            if (c % 8 == 0 && c + 8 <= end && bits_[c / 8] == (wanted ? 0x00 : 0xFF)) {
                c += 8;
                continue;
            }
            if (bit(c) == wanted) return c;
            ++c;
        }
        return end;
    };
    while (at < end) {
        const uint64_t freeAt = next(at, 0);
        if (freeAt >= end) break;
        const uint64_t usedAt = next(freeAt, 1);
        // A stretch that starts where the last one in out ends is joined to it, even if an earlier
        // call put that one there: (10, 20) followed by (20, 25) becomes (10, 25).
        if (!out.empty() && out.back().second == freeAt) out.back().second = usedAt;
        else out.emplace_back(freeAt, usedAt);
        at = usedAt;
    }
}

int SharePercent(uint64_t kept, uint64_t total) {
    if (total == 0) return 100;
    kept = std::min(kept, total);
    // Run lengths from a record of nonsense may reach 2^64: the product then
    // would not fit, and the share is taken the other way round.
    if (total <= UINT64_MAX / 100) return static_cast<int>(kept * 100 / total);
    // total is above UINT64_MAX / 100 here, so total / 100 cannot be zero.
    return static_cast<int>(std::min<uint64_t>(100, kept / (total / 100)));
}

int RecoverablePercent(const ClusterBitmap& bitmap, const FileData& data) {
    if (!data.HasData || data.Resident) return 100;
    // Missing clusters go into both sums. With 2 missing and a run of 8 of which 3 are in use,
    // total is 10 and lost is 5, giving 50.
    uint64_t total = data.MissingClusters, lost = data.MissingClusters;
    for (const DataRun& run : data.Runs) {
        if (run.Sparse) continue;
        total += run.Length;
        lost += bitmap.CountInUse(run.Lcn, run.Length);
    }
    // No cluster was counted: missing records mean the data cannot be reached, otherwise there was
    // nothing to lose.
    if (total == 0) return data.MissingRecords ? 0 : 100;
    return SharePercent(total - std::min(lost, total), total);
}

std::optional<ClusterBitmapPlan> PlanClusterBitmap(const MftRecords& mft, PartitionReader* volume,
                                                   const PartitionGeometry& geometry) {
    std::optional<uint64_t> position = mft.Index.PositionOf(kBitmapRecord, mft.Image.size(), mft.RecordSize);
    ClusterBitmapPlan plan;
    const unsigned char* record = position ? mft.Image.RecordBytes(*position) : nullptr;
    if (!record || !HasFileSignature(record) ||
        !DecodeFileData(mft, *position, volume, plan.Data, nullptr) || !plan.Data.HasData ||
        plan.Data.MissingClusters != 0)
        return std::nullopt;
    // Rounded up to whole bytes: 100 clusters need 13. A shorter bitmap is refused, as its absent
    // clusters would count as in use.
    const uint64_t needed = (geometry.ClusterCount() + 7) / 8;
    if (plan.Data.Resident) {
        if (plan.Data.ResidentData.size() < needed) return std::nullopt;
        plan.Bits = std::move(plan.Data.ResidentData);
        return plan;
    }
    if (plan.Data.Size <= 0 || static_cast<uint64_t>(plan.Data.Size) < needed) return std::nullopt;
    plan.Bits.resize(static_cast<size_t>(needed));
    return plan;
}

std::optional<ClusterBitmap> ReadClusterBitmap(ClusterBitmapPlan plan, PartitionReader& volume) {
    // A resident plan already carries its bits, so the volume is not touched for it.
    if (!plan.Data.Resident && !ReadRunBytes(volume, plan.Data.Runs, plan.Bits.data(), plan.Bits.size()))
        return std::nullopt;
    return ClusterBitmap(std::move(plan.Bits));
}

std::optional<ClusterBitmap> ReadClusterBitmap(const MftRecords& mft, PartitionReader& volume) {
    std::optional<ClusterBitmapPlan> plan = PlanClusterBitmap(mft, &volume, volume.Geometry());
    if (!plan) return std::nullopt;
    return ReadClusterBitmap(std::move(*plan), volume);
}

}  // namespace vantrel
