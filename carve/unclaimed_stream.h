#pragma once
// The unclaimed clusters of a volume read as one stream of bytes, end to end
// in the order they lie: a file whose clusters are split by clusters in use
// (or claimed by a listed file) reads whole across them, as it was written.
// Reads go through a cache of large blocks: the carver looks at every
// cluster's first bytes in turn, and walks files ahead of it. Reads may come
// from several threads at once; they take turns.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "carve/byte_source.h"
#include "disk/partition_reader.h"

namespace vantrel {

class UnclaimedStream final : public ByteSource {
public:
    // clusters: stretches [first, end) in order, of the reader's volume;
    // blocks: how many blocks the cache keeps (the readers at once, and one);
    // diskTurn: held while the reader reads, when other streams share it.
    UnclaimedStream(PartitionReader& reader, std::vector<std::pair<uint64_t, uint64_t>> clusters, size_t blocks = 2,
                    std::mutex* diskTurn = nullptr);

    uint64_t Size() const override { return size_; }
    size_t Read(uint64_t offset, unsigned char* into, size_t n) const override;
    uint32_t ClusterBytes() const { return clusterBytes_; }
    // The volume's clusters that hold [offset, offset + length) of the stream, as stretches.
    std::vector<std::pair<uint64_t, uint64_t>> ClustersOf(uint64_t offset, uint64_t length) const;
    // Where the volume's cluster lies in the stream, or the first cluster
    // after it that the stream holds; Size() past the last.
    uint64_t OffsetOf(uint64_t cluster) const;
    // The bytes read from the disk so far, and whether a read failed.
    uint64_t BytesRead() const { return bytesRead_; }

private:
    // The stretch holding stream byte offset, and where it starts in the stream.
    size_t StretchAt(uint64_t offset) const;
    bool ReadFromDisk(uint64_t offset, unsigned char* into, size_t n) const;

    PartitionReader& reader_;
    const uint32_t clusterBytes_;
    std::vector<std::pair<uint64_t, uint64_t>> clusters_;
    std::vector<uint64_t> startsAt_;  // each stretch's first byte in the stream
    uint64_t size_ = 0;
    // The blocks cached: the carver's sweep and the walks ahead of it.
    static constexpr size_t kBlockBytes = 1u << 20;
    struct Block {
        uint64_t at = UINT64_MAX;
        size_t has = 0;
        std::vector<unsigned char> bytes;
        uint64_t used = 0;
    };
    mutable std::mutex mutex_;  // the cache and the reader, one read at a time
    std::mutex* diskTurn_;
    mutable std::vector<Block> blocks_;
    mutable uint64_t uses_ = 0;
    mutable std::atomic<uint64_t> bytesRead_{0};
};

}  // namespace vantrel
