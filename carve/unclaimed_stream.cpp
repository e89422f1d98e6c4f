#include "carve/unclaimed_stream.h"

#include <algorithm>
#include <cstring>

namespace vantrel {

UnclaimedStream::UnclaimedStream(PartitionReader& reader, std::vector<std::pair<uint64_t, uint64_t>> clusters,
                                 size_t blocks, std::mutex* diskTurn)
    : reader_(reader), clusterBytes_(reader.Geometry().BytesPerCluster), clusters_(std::move(clusters)),
      diskTurn_(diskTurn), blocks_(std::max<size_t>(blocks, 1)) {
    const uint64_t volumeClusters = reader.Geometry().ClusterCount();
    startsAt_.reserve(clusters_.size());
    for (auto& [first, end] : clusters_) {
        end = std::min(end, volumeClusters);
        if (first > end) first = end;
        startsAt_.push_back(size_);
        size_ += (end - first) * clusterBytes_;
    }
}

size_t UnclaimedStream::StretchAt(uint64_t offset) const {
    // Picks the last stretch starting at or before offset. With starts 0, 4096, 4096 the offset
    // 4096 gives index 2, passing over the empty stretch 1. The offset must be below size_.
    return static_cast<size_t>(std::upper_bound(startsAt_.begin(), startsAt_.end(), offset) - startsAt_.begin()) - 1;
}

bool UnclaimedStream::ReadFromDisk(uint64_t offset, unsigned char* into, size_t n) const {
    std::unique_lock<std::mutex> turn;
    if (diskTurn_) turn = std::unique_lock<std::mutex>(*diskTurn_);
    while (n > 0) {
        const size_t s = StretchAt(offset);
        const uint64_t within = offset - startsAt_[s];
        const uint64_t stretchBytes = (clusters_[s].second - clusters_[s].first) * clusterBytes_;
        const size_t count = static_cast<size_t>(std::min<uint64_t>(n, stretchBytes - within));
        if (!reader_.ReadAnyBytes(clusters_[s].first * clusterBytes_ + within, into, count)) return false;
        bytesRead_ += count;
        offset += count, into += count, n -= count;
    }
    return true;
}

size_t UnclaimedStream::Read(uint64_t offset, unsigned char* into, size_t n) const {
    if (offset >= size_) return 0;
    n = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
    const std::lock_guard<std::mutex> lock(mutex_);
    size_t done = 0;
    while (done < n) {
        const uint64_t at = offset + done;
        Block* block = nullptr;
        for (Block& b : blocks_)
            if (b.at != UINT64_MAX && at >= b.at && at < b.at + b.has) block = &b;
        if (!block) {
            // The block used longest ago is read again, starting here.
            block = &*std::min_element(blocks_.begin(), blocks_.end(),
                                       [](const Block& a, const Block& b) { return a.used < b.used; });
            block->bytes.resize(kBlockBytes);
            block->at = at;
            block->has = static_cast<size_t>(std::min<uint64_t>(kBlockBytes, size_ - at));
            if (!ReadFromDisk(at, block->bytes.data(), block->has)) {
                block->at = UINT64_MAX;
                return done;
            }
        }
        block->used = ++uses_;
        const size_t count = static_cast<size_t>(std::min<uint64_t>(n - done, block->at + block->has - at));
        std::memcpy(into + done, block->bytes.data() + (at - block->at), count);
        done += count;
    }
    return done;
}

uint64_t UnclaimedStream::OffsetOf(uint64_t cluster) const {
    // The first stretch that ends past the cluster.
    const auto s = std::upper_bound(clusters_.begin(), clusters_.end(), cluster,
                                    [](uint64_t c, const std::pair<uint64_t, uint64_t>& r) { return c < r.second; });
    if (s == clusters_.end()) return size_;
    const size_t i = static_cast<size_t>(s - clusters_.begin());
    return startsAt_[i] + (std::max(cluster, s->first) - s->first) * clusterBytes_;
}

std::vector<std::pair<uint64_t, uint64_t>> UnclaimedStream::ClustersOf(uint64_t offset, uint64_t length) const {
    std::vector<std::pair<uint64_t, uint64_t>> out;
    const uint64_t end = std::min(size_, offset + length);
    while (offset < end) {
        const size_t s = StretchAt(offset);
        const uint64_t first = clusters_[s].first + (offset - startsAt_[s]) / clusterBytes_;
        const uint64_t stretchEnd = startsAt_[s] + (clusters_[s].second - clusters_[s].first) * clusterBytes_;
        const uint64_t upTo = std::min(end, stretchEnd);
        // Rounded up, so a partly used cluster counts. With 4096-byte clusters and stretches [10,
        // 12) and [20, 25), offset 6000 and length 5000 give [11, 12) and [20, 21).
        const uint64_t last = clusters_[s].first + (upTo - startsAt_[s] + clusterBytes_ - 1) / clusterBytes_;
        out.emplace_back(first, last);
        offset = upTo;
    }
    return out;
}

}  // namespace vantrel
