/*
 * Builds the MFT's run list from a single record and lets the part already known lead to the rest.
 * LocateMft gets record 0 through ReadRecord, accepts it only if IsMftRecord agrees, and gathers
 * its $DATA pieces. VolumeByteOf then turns an extension record's number into a place on the
 * volume, and the pieces found there widen what the next pass can reach. The joined pieces give
 * the runs, and their end limits the size reported.
 */
#include "scan/mft_location.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "format/attribute.h"
#include "format/attribute_list.h"
#include "scan/attribute_value.h"
#include "format/data_pieces.h"
#include "scan/file_records.h"
#include "format/mft_record.h"

namespace vantrel {
namespace {

// A record read from the volume with its fix-ups checked and applied.
std::optional<std::vector<unsigned char>> ReadRecord(PartitionReader& reader, uint64_t volumeByte) {
    const uint32_t recordSize = reader.Geometry().BytesPerRecord;
    std::vector<unsigned char> record(recordSize);
    if (!reader.ReadBytes(volumeByte, record.data(), recordSize)) return std::nullopt;
    if (!HasFileSignature(record.data()) || !ApplyCheckedFixups(record.data(), recordSize)) return std::nullopt;
    return record;
}

// Record 0 is the MFT's own when it is in use, is a base record, and its
// $DATA begins at the MFT's first cluster.
bool IsMftRecord(const unsigned char* record, uint32_t recordSize, uint64_t mftCluster) {
    const RecordHeader header = ReadRecordHeader(record);
    if (!header.InUse() || !header.IsBase()) return false;
    for (const DataPiece& piece : DataPiecesOf(record, recordSize))
        if (piece.FirstVcn == 0 && !piece.Runs.empty() && !piece.Runs[0].Sparse &&
            piece.Runs[0].Lcn == static_cast<int64_t>(mftCluster))
            return true;
    return false;
}

}  // namespace

// Walks the runs, with first as the VCN where the current one begins. With 4096-byte clusters and
// runs of 10 clusters at LCN 100 and 5 at LCN 500, byte 50176 is VCN 12, remainder 1024: the
// second run covers it, 2 clusters in, so the answer is 1024 bytes into cluster 502.
std::optional<uint64_t> VolumeByteOf(const RunList& runs, uint64_t attributeByte, const PartitionGeometry& geometry) {
    const uint64_t vcn = attributeByte / geometry.BytesPerCluster;
    uint64_t first = 0;
    for (const DataRun& run : runs) {
        if (vcn < first + run.Length) {
            if (run.Sparse || run.Lcn < 0) return std::nullopt;
            const uint64_t into = vcn - first;
            // Tested before the addition below, which could otherwise overflow; Lcn is known not
            // to be negative here, so the subtraction cannot.
            if (into > static_cast<uint64_t>(std::numeric_limits<int64_t>::max() - run.Lcn)) return std::nullopt;
            const std::optional<uint64_t> cluster = geometry.ClusterByte(run.Lcn + static_cast<int64_t>(into));
            if (!cluster) return std::nullopt;
            return *cluster + attributeByte % geometry.BytesPerCluster;
        }
        first += run.Length;
    }
    return std::nullopt;
}

std::optional<MftLocation> LocateMft(PartitionReader& reader, const NtfsBootSector& volume) {
    const PartitionGeometry& g = reader.Geometry();
    const uint32_t recordSize = g.BytesPerRecord;
    MftLocation location;
    std::optional<std::vector<unsigned char>> record0 = ReadRecord(reader, g.ClustersToBytes(volume.MftCluster));
    if (!record0 || !IsMftRecord(record0->data(), recordSize, volume.MftCluster)) {
        record0 = ReadRecord(reader, g.ClustersToBytes(volume.MftMirrorCluster));
        // The mirror's copy is still held against MftCluster, not the mirror's own cluster, since
        // it describes the MFT itself.
        if (!record0 || !IsMftRecord(record0->data(), recordSize, volume.MftCluster)) return std::nullopt;
        location.FromMirror = true;
    }

    std::vector<DataPiece> pieces = DataPiecesOf(record0->data(), recordSize);
    std::optional<int64_t> realSize;
    for (const DataPiece& piece : pieces)
        if (piece.RealSize) realSize = piece.RealSize;

    if (const uint32_t listAt = AttributeListOffset(record0->data(), recordSize); listAt != 0) {
        // The later pieces lie in extension records, which lie in the MFT
        // itself: each is found through the pieces already known.
        const std::vector<unsigned char> list =
            ReadAttributeValue(record0->data(), recordSize, listAt, &reader, kLargestAttributeList)
                .value_or(std::vector<unsigned char>{});
        std::vector<AttributeListEntry> wanted;
        // Record 0's own pieces are already in hand, so only unnamed $DATA entries in other
        // records are wanted.
        for (const AttributeListEntry& e : DecodeAttributeList(list.data(), list.size()))
            if (e.Type == kDataType && e.NameLength == 0 && e.RecordNumber != 0) wanted.push_back(e);
        // A piece found in one pass counts from the next, when known is joined again. A pass that
        // can place no entry ends the loop.
        for (bool progress = true; progress && !wanted.empty();) {
            progress = false;
            const RunList known = JoinDataPieces(pieces, false).Runs;
            for (auto it = wanted.begin(); it != wanted.end();) {
                std::optional<uint64_t> at = VolumeByteOf(known, it->RecordNumber * recordSize, g);
                if (!at) {
                    ++it;
                    continue;
                }
                std::optional<std::vector<unsigned char>> extension = ReadRecord(reader, *at);
                // A record that is unreadable, or belongs to a file other than record 0, adds no
                // pieces.
                if (const uint64_t base = extension ? ReadRecordHeader(extension->data()).BaseReference : 0;
                    base != 0 && ReferenceRecord(base) == 0)
                    for (DataPiece& piece : DataPiecesOf(extension->data(), recordSize))
                        if (piece.FirstVcn == it->FirstVcn) pieces.push_back(std::move(piece));
                // Dropped even when it gave nothing, so no entry is read twice and the passes must
                // end.
                it = wanted.erase(it);
                progress = true;
            }
        }
    }

    JoinedRuns joined = JoinDataPieces(std::move(pieces), false);
    location.Runs = std::move(joined.Runs);
    const uint64_t described = g.ClustersToBytes(joined.EndVcn);
    uint64_t bytes = realSize && *realSize > 0 ? std::min<uint64_t>(static_cast<uint64_t>(*realSize), described) : described;
    // If the size says 10 MiB but the runs reach 8 MiB, Bytes stops at 8 MiB and Incomplete is
    // set.
    location.Incomplete = joined.EndVcn == 0 || (realSize && static_cast<uint64_t>(*realSize) > described);
    bytes = std::min(bytes, volume.VolumeBytes());
    // Rounds down to whole records: 10000 bytes of 1024-byte records become 9216.
    location.Bytes = bytes / recordSize * recordSize;
    if (location.Bytes == 0) return std::nullopt;
    return location;
}

}  // namespace vantrel
