/*
 * Walks the file's runs in order, asks the reader which parts of each lie on unreadable areas, and
 * turns those drive positions back into offsets in the file.
 */
#include "scan/unreadable_file_bytes.h"

#include "scan/file_data.h"

namespace vantrel {

std::vector<FileStretch> UnreadableBytesOf(ScanSession& session, SectorAccess& disks, const FoundFile& found) {
    const SelectedPartition& partition = session.PartitionOf(found);
    // Spares decoding the file's record when the drive has nothing unreadable.
    if (disks.UnreadableBytes(partition.Drive) == 0) return {};
    PartitionReader reader(disks, partition);
    FileData file;
    if (!DecodeFoundFile(session, reader, found, file, {})) return {};
    const PartitionGeometry& g = partition.Geometry;
    const uint64_t size = static_cast<uint64_t>(std::max<int64_t>(file.Size, 0));
    const uint64_t unitBytes = g.ClustersToBytes(file.CompressionUnitClusters);
    DataCopyOutcome lost;  // its AddLost joins and cuts to the file's size
    uint64_t vcn = 0;
    for (const DataRun& run : file.Runs) {
        // A sparse run has no place on the drive, so nothing of it can be unreadable.
        const std::optional<uint64_t> at = run.Sparse ? std::nullopt : g.ClusterByte(run.Lcn);
        if (at)
            for (const PartitionStretch& s : reader.UnreadableWithin(*at, g.ClustersToBytes(run.Length))) {
                // With 4,096-byte clusters, a stretch 512 bytes into a run that starts at vcn 4
                // begins at file byte 16,896.
                uint64_t from = g.ClustersToBytes(vcn) + (s.Offset - *at), to = from + s.Length;
                if (unitBytes > 0) {  // a compression unit is readable whole or not at all
                    // With units of 65,536 bytes, a loss from 70,000 to 70,512 widens to 65,536 up
                    // to 131,072.
                    from = from / unitBytes * unitBytes;
                    to = (to + unitBytes - 1) / unitBytes * unitBytes;
                }
                // Two stretches in one unit widen to the same range; starting after the last loss
                // keeps those bytes from being added twice.
                if (!lost.Lost.empty() && from < lost.Lost.back().Offset + lost.Lost.back().Length)
                    from = lost.Lost.back().Offset + lost.Lost.back().Length;
                if (from < to) lost.AddLost(from, to - from, size);
            }
        // Sparse runs advance it too, or the offsets of later runs would come out too low.
        vcn += run.Length;
    }
    return lost.Lost;
}

}  // namespace vantrel
