/*
 * Reads a whole file into memory, for files up to a given size. Resident data is handed over
 * straight from the decoded record; otherwise the runs are read in order and joined until the
 * file's size is reached. Compressed files and those with missing clusters are refused.
 */
#include "ntfs/small_file.h"

#include <algorithm>

#include "ntfs/file_data.h"

namespace vantrel {

std::optional<std::vector<unsigned char>> ReadSmallFile(const MftRecords& mft, uint64_t position,
                                                        PartitionReader* volume, uint64_t largest) {
    FileData data;
    if (!DecodeFileData(mft, position, volume, data, nullptr) || !data.HasData) return std::nullopt;
    if (data.Resident) return std::move(data.ResidentData);
    if (!volume || data.CompressionUnitClusters != 0 || data.MissingClusters != 0 || data.Size < 0 ||
        static_cast<uint64_t>(data.Size) > largest)
        return std::nullopt;
    const uint64_t cluster = volume->Geometry().BytesPerCluster;
    const uint64_t size = static_cast<uint64_t>(data.Size);
    std::vector<unsigned char> bytes;
    std::vector<unsigned char> piece;
    for (const DataRun& run : data.Runs) {
        if (bytes.size() >= size) break;
        const uint64_t want = std::min<uint64_t>(size - bytes.size(), run.Length * cluster);
        if (run.Sparse) {
            bytes.resize(bytes.size() + want, 0);
            continue;
        }
        // Reads go by whole clusters, and the slack is dropped afterwards: 5000 bytes at 4096 per
        // cluster read 2 clusters and keep 5000 bytes.
        const uint64_t clusters = (want + cluster - 1) / cluster;
        piece.resize(clusters * cluster);
        if (!volume->ReadClusters(run.Lcn, clusters, piece.data())) return std::nullopt;
        bytes.insert(bytes.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(want));
    }
    // Runs that end before the file's size give nullopt, not a shortened file.
    if (bytes.size() != size) return std::nullopt;
    return bytes;
}

}  // namespace vantrel
