#pragma once
// The MFT of a volume whose boot sectors cannot tell where it lies: 2000
// evenly spaced clusters of the partition are probed for the record
// signature, and each hit is widened into a chunk of the MFT by two
// bisections; the chunks are read back to back into a whole image, and the
// records in it tell the volume's record and cluster sizes.
#include <cstdint>
#include <vector>

#include "disk/partition_reader.h"
#include "scan/mft_image.h"
#include "scan/scan_pacer.h"

namespace vantrel {

inline constexpr int kProbeCount = 2000;
inline constexpr int kLastProbePercent = 90;
inline constexpr uint64_t kChunkReadClusters = 128;

// A stretch of clusters that the probes found to hold MFT records.
struct MftChunk {
    int64_t Start = 0;    // first cluster
    uint64_t Length = 0;  // clusters
};

// Step 1 without a boot sector. A skip or a stop ends the probes.
std::vector<MftChunk> ProbeForMft(PartitionReader& reader, ScanPacer& pacer);

// Step 2 after probing: the chunks' clusters into a whole image, back to
// back. When memory for all of them cannot be had, the first chunk alone is
// read and the others are dropped from chunks.
void ReadProbedChunks(PartitionReader& reader, std::vector<MftChunk>& chunks, MftImage& image, ScanPacer& pacer);

// The geometry the probes were made with, with the record size the first
// record's header tells and the cluster size that the MFT's own record (its
// first run against where it was read) tells; what cannot be told stays.
PartitionGeometry GeometryFromProbedImage(const MftImage& image, const std::vector<MftChunk>& chunks,
                                          const PartitionGeometry& probedWith);

}  // namespace vantrel
