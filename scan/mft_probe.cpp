#include "scan/mft_probe.h"
#include "format/mft_record_zero.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <stdexcept>

#include "format/attribute.h"
#include "format/mft_record.h"
#include "format/run_list.h"

namespace vantrel {
namespace {

// Only the cluster's first sector is read: the signature is all a probe needs.
bool StartsWithRecordSignature(PartitionReader& reader, int64_t cluster, std::vector<unsigned char>& sector) {
    sector.resize(std::max<uint32_t>(reader.Geometry().BytesPerSector, 512));
    sector[0] = sector[1] = 0;
    return reader.ReadClusterStart(cluster, sector.data(), sector.size()) && HasRecordSignature(sector.data());
}

// Moves from the probe toward the edge of the run of clusters that begin with
// the record signature, halving the step each pass; the edge may end one
// cluster off either way.
int64_t BisectEdge(PartitionReader& reader, ScanPacer& pacer, int64_t probe, int64_t spacing, bool lower,
                   std::vector<unsigned char>& sector) {
    int64_t c = probe, d = spacing - 1;
    do {
        if (!pacer.Pump()) d = 0;
        const bool inside = StartsWithRecordSignature(reader, c, sector);
        d /= 2;
        c = (inside == lower) ? c - d : c + d;
    } while (d != 0);
    return c;
}

struct ClusterCopy {
    uint64_t clusters;
    size_t offset;  // in the image
};
using ClusterCopies = std::map<int64_t, ClusterCopy>;  // first cluster -> where it was read

// Chunks overlap: every probe inside a long MFT adds a chunk around itself.
// Clusters that an earlier read brought into the image are copied from there
// instead of being read from the disk again; the image holds the same bytes.
void FillClusters(PartitionReader& reader, MftImage& image, size_t off, int64_t cluster, uint64_t count,
                  ClusterCopies& copies) {
    const PartitionGeometry& geometry = reader.Geometry();
    while (count > 0) {
        uint64_t take = count;
        auto after = copies.upper_bound(cluster);
        if (after != copies.begin()) {
            auto covering = std::prev(after);
            const int64_t end = covering->first + static_cast<int64_t>(covering->second.clusters);
            if (cluster < end) {
                take = std::min<uint64_t>(count, static_cast<uint64_t>(end - cluster));
                std::memcpy(image.data() + off,
                            image.data() + covering->second.offset +
                                geometry.ClustersToBytes(static_cast<uint64_t>(cluster - covering->first)),
                            geometry.ClustersToBytes(take));
                cluster += static_cast<int64_t>(take), off += geometry.ClustersToBytes(take), count -= take;
                continue;
            }
        }
        if (after != copies.end()) take = std::min<uint64_t>(count, static_cast<uint64_t>(after->first - cluster));
        if (reader.ReadClusters(cluster, take, image.data() + off))
            copies[cluster] = ClusterCopy{take, off};  // a failed read leaves zeros there
        cluster += static_cast<int64_t>(take), off += geometry.ClustersToBytes(take), count -= take;
    }
}

}  // namespace

std::vector<MftChunk> ProbeForMft(PartitionReader& reader, ScanPacer& pacer) {
    std::vector<MftChunk> chunks;
    std::vector<unsigned char> sector;
    const int64_t spacing = static_cast<int64_t>(reader.Geometry().ClusterCount() / kProbeCount);
    for (int k = 1; k <= kProbeCount; ++k) {
        if (!pacer.Pump()) continue;
        pacer.ShowPercent(k, kProbeCount);
        if (k * 100 / kProbeCount > kLastProbePercent) continue;
        const int64_t w = spacing * k;
        if (!StartsWithRecordSignature(reader, w, sector)) continue;
        const int64_t lower = BisectEdge(reader, pacer, w, spacing, true, sector);
        const int64_t upper = BisectEdge(reader, pacer, w, spacing, false, sector);
        // A chunk whose edges crossed holds nothing.
        chunks.push_back(MftChunk{lower, upper > lower ? static_cast<uint64_t>(upper - lower) : 0});
    }
    return chunks;
}

void ReadProbedChunks(PartitionReader& reader, std::vector<MftChunk>& chunks, MftImage& image, ScanPacer& pacer) {
    const PartitionGeometry& geometry = reader.Geometry();
    const uint32_t recordSize = geometry.BytesPerRecord;
    image.clear();

    uint64_t total = 0;
    for (const auto& chunk : chunks) total += chunk.Length;
    auto allocate = [&image, recordSize](uint64_t bytes) {
        if (bytes == 0 || bytes > SIZE_MAX - recordSize) return false;
        try {
            image.WholeBytes().resize(static_cast<size_t>(bytes + recordSize));  // filled below
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        } catch (const std::length_error&) {
            return false;
        }
    };
    if (total == 0) return;
    if (!allocate(geometry.ClustersToBytes(total))) {
        chunks.resize(1);
        if (!allocate(geometry.ClustersToBytes(chunks[0].Length))) {
            image.clear();
            return;
        }
    }

    ClusterCopies copies;
    size_t off = 0;
    const size_t count = chunks.size();
    for (size_t i = 0; i < count; ++i) {
        const MftChunk chunk = chunks[i];
        if (!pacer.Pump()) continue;
        if (count > 1) pacer.ShowPercent(static_cast<int64_t>(i), static_cast<int64_t>(count - 1));
        const uint64_t q = chunk.Length / kChunkReadClusters, r = chunk.Length % kChunkReadClusters;
        for (uint64_t j = 0; j < q; ++j) {
            if (!pacer.Pump()) continue;
            FillClusters(reader, image, off, chunk.Start + static_cast<int64_t>(kChunkReadClusters * j),
                         kChunkReadClusters, copies);
            off += geometry.ClustersToBytes(kChunkReadClusters);
        }
        if (r > 0) {
            FillClusters(reader, image, off, chunk.Start + static_cast<int64_t>(kChunkReadClusters * q), r, copies);
            off += geometry.ClustersToBytes(r);
        }
    }
    // Blocks passed over are missing; the end of the image stays zero.
    platform::ImageBytes& bytes = image.WholeBytes();
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(off), bytes.end(), 0);
}

// Each record header holds the record size; record 0, the MFT's own, holds
// the cluster where the MFT begins, and the image shows the byte where it
// begins: their ratio is the cluster size.
PartitionGeometry GeometryFromProbedImage(const MftImage& image, const std::vector<MftChunk>& chunks,
                                          const PartitionGeometry& probedWith) {
    PartitionGeometry g = probedWith;
    const size_t end = image.size();
    for (size_t p = 0; p + 0x20 <= end; p += 512)
        if (HasFileSignature(image.data() + p)) {
            const uint32_t allocated = ReadU32(image.data() + p + 0x1C);
            if (allocated >= 512 && allocated <= (64u << 10) && (allocated & (allocated - 1)) == 0)
                g.BytesPerRecord = allocated;
            break;
        }
    const uint32_t recordSize = g.BytesPerRecord;
    uint64_t chunkImageStart = 0;
    for (const MftChunk& chunk : chunks) {
        const uint64_t chunkBytes = probedWith.ClustersToBytes(chunk.Length);
        for (uint64_t p = chunkImageStart; p + 2 * recordSize <= end && p < chunkImageStart + chunkBytes; p += recordSize) {
            const unsigned char* record = image.data() + p;
            if (!HasFileSignature(record)) continue;
            const std::optional<RunList> runs = MftRunsOfRecordZero(record, recordSize);
            if (!runs) continue;
            const uint64_t partitionByte = probedWith.ClustersToBytes(static_cast<uint64_t>(chunk.Start)) +
                                           (p - chunkImageStart);
            if (const std::optional<uint32_t> cluster =
                    ClusterSizeWhereRecordZeroLies(*runs, partitionByte, g.BytesPerSector)) {
                g.BytesPerCluster = *cluster;
                return g;
            }
        }
        chunkImageStart += chunkBytes;
    }
    return g;
}

}  // namespace vantrel
