/*
 * Finds where the MFT lies on a volume by reading the MFT's own record and turning its unnamed
 * $DATA into one run list. LocateMft reads record 0, or its mirror copy when the first fails the
 * checks, and splits it into pieces that each begin at some VCN. Pieces held in extension records
 * are reached through the runs known so far, so the search goes in rounds until a round settles
 * nothing. The joined runs then give the byte length, cut to whole records. Bytes reach the
 * parsing only through PartitionReader, and a failed read yields an empty result instead of an
 * error.
 */
#include "ntfs/mft_location.h"

#include <algorithm>
#include <vector>

#include "ntfs/attribute.h"
#include "ntfs/attribute_list.h"
#include "ntfs/mft_record.h"

namespace vantrel {
namespace {

// A longer attribute list is cut to 1 MiB, not refused, which bounds the memory that a damaged
// size field can claim.
constexpr size_t kLargestAttributeList = 1u << 20;

// A piece of the MFT's unnamed $DATA: its runs from its first VCN on.
struct Piece {
    uint64_t FirstVcn = 0;
    RunList Runs;
    std::optional<int64_t> RealSize;  // held by the piece at VCN 0
};

// The non-resident unnamed $DATA pieces of a record, and the offset of its
// $ATTRIBUTE_LIST (0 when it has none).
struct RecordParts {
    std::vector<Piece> Pieces;
    uint32_t AttributeList = 0;
};

// Named streams and resident data are passed over, as neither describes where the MFT's clusters
// lie. The result of the walk is not looked at, so pieces gathered before a broken attribute are
// still returned.
RecordParts PartsOf(const unsigned char* record, uint32_t recordSize) {
    RecordParts parts;
    ForEachAttribute(record, recordSize, [&](uint32_t a) {
        std::optional<AttributeHeader> h = AttributeAt(record, recordSize, a);
        if (!h) return false;
        if (h->Type == kAttributeListType) parts.AttributeList = a;
        if (h->Type != kDataType || h->NameLength != 0 || !h->NonResident) return true;
        std::optional<NonResidentFields> f = NonResidentAt(record, recordSize, a);
        if (!f) return true;
        Piece piece;
        piece.FirstVcn = f->FirstVcn;
        piece.Runs = DecodeRunList(record, f->RunsOffset, recordSize, [] {});
        if (f->FirstVcn == 0) piece.RealSize = f->RealSize;
        parts.Pieces.push_back(std::move(piece));
        return true;
    });
    return parts;
}

// A record read from the volume with its fix-ups checked and applied.
std::optional<std::vector<unsigned char>> ReadRecord(PartitionReader& reader, uint64_t volumeByte) {
    const uint32_t recordSize = reader.Geometry().BytesPerRecord;
    std::vector<unsigned char> record(recordSize);
    if (!reader.ReadBytes(volumeByte, record.data(), recordSize)) return std::nullopt;
    // The signature is tested first; a record whose fix-ups do not check out counts as unreadable,
    // so callers never parse it.
    if (!HasFileSignature(record.data()) || !ApplyCheckedFixups(record.data(), recordSize)) return std::nullopt;
    return record;
}

// Record 0 is the MFT's own when it is in use, is a base record, and its
// $DATA begins at the MFT's first cluster.
bool IsMftRecord(const unsigned char* record, uint32_t recordSize, uint64_t mftCluster) {
    if (!(RecordFlags(record) & 0x01) || BaseRecordReference(record) != 0) return false;
    // The mirror copy is held to the same test: its first run must also start at the MFT cluster
    // named by the boot sector, not at the mirror's own cluster.
    for (const Piece& piece : PartsOf(record, recordSize).Pieces)
        if (piece.FirstVcn == 0 && !piece.Runs.empty() && !piece.Runs[0].Sparse &&
            piece.Runs[0].Lcn == static_cast<int64_t>(mftCluster))
            return true;
    return false;
}

// The value of the record's attribute list, resident or read from the volume.
std::vector<unsigned char> AttributeListValue(PartitionReader& reader, const unsigned char* record,
                                              uint32_t recordSize, uint32_t a) {
    std::optional<AttributeHeader> h = AttributeAt(record, recordSize, a);
    if (!h) return {};
    if (!h->NonResident) {
        std::optional<std::pair<uint32_t, uint32_t>> value = ResidentValueAt(record, recordSize, a);
        if (!value) return {};
        return std::vector<unsigned char>(record + value->first, record + value->first + value->second);
    }
    std::optional<NonResidentFields> f = NonResidentAt(record, recordSize, a);
    if (!f || f->RealSize <= 0) return {};
    const uint32_t cluster = reader.Geometry().BytesPerCluster;
    const RunList runs = DecodeRunList(record, f->RunsOffset, recordSize, [] {});
    std::vector<unsigned char> value(std::min<uint64_t>(static_cast<uint64_t>(f->RealSize), kLargestAttributeList));
    std::vector<unsigned char> block(cluster);
    // Goes cluster by cluster, because neighbouring parts of the list may lie in different runs.
    // With 4096-byte clusters, a list of 5000 bytes takes 4096 bytes and then 904. One sparse or
    // unreadable cluster discards the whole value.
    for (size_t done = 0; done < value.size();) {
        std::optional<uint64_t> at = VolumeByteOf(runs, done, cluster);
        if (!at || !reader.ReadBytes(*at, block.data(), cluster)) return {};
        const size_t take = std::min<size_t>(cluster, value.size() - done);
        std::copy(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(take), value.begin() + static_cast<std::ptrdiff_t>(done));
        done += take;
    }
    return value;
}

// The pieces joined in VCN order from VCN 0; stops at a gap.
RunList JoinPieces(std::vector<Piece>& pieces, uint64_t& endVcn, bool& gap) {
    // Sorting lets one pass detect both repeats and gaps. Pieces at VCN 0 (10 clusters), 10 (5
    // clusters) and 20 give runs up to VCN 15; the last piece is then left out, since appending it
    // would shift its clusters to the wrong VCNs.
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.FirstVcn < b.FirstVcn; });
    RunList runs;
    endVcn = 0;
    gap = false;
    for (const Piece& piece : pieces) {
        if (piece.FirstVcn < endVcn) continue;  // the same piece twice
        if (piece.FirstVcn > endVcn) {
            gap = true;
            break;
        }
        for (const DataRun& run : piece.Runs) {
            runs.push_back(run);
            endVcn += run.Length;
        }
    }
    return runs;
}

}  // namespace

// Runs carry only lengths, so the starting VCN of each is summed on the way. With 4096-byte
// clusters and runs of 4 clusters at LCN 100 and 8 at LCN 500, byte 20580 is VCN 5, offset 100:
// the second cluster of the second run, volume byte 501 * 4096 + 100 = 2052196. Sparse runs and
// bytes past the last run have no place on the volume.
std::optional<uint64_t> VolumeByteOf(const RunList& runs, uint64_t attributeByte, uint32_t clusterBytes) {
    const uint64_t vcn = attributeByte / clusterBytes;
    uint64_t first = 0;
    for (const DataRun& run : runs) {
        if (vcn < first + run.Length) {
            if (run.Sparse || run.Lcn < 0) return std::nullopt;
            return (static_cast<uint64_t>(run.Lcn) + (vcn - first)) * clusterBytes + attributeByte % clusterBytes;
        }
        first += run.Length;
    }
    return std::nullopt;
}

std::optional<MftLocation> LocateMft(PartitionReader& reader, const NtfsBootSector& volume) {
    const PartitionGeometry& g = reader.Geometry();
    const uint32_t recordSize = g.BytesPerRecord, cluster = g.BytesPerCluster;
    MftLocation location;
    std::optional<std::vector<unsigned char>> record0 = ReadRecord(reader, volume.MftCluster * cluster);
    if (!record0 || !IsMftRecord(record0->data(), recordSize, volume.MftCluster)) {
        record0 = ReadRecord(reader, volume.MftMirrorCluster * cluster);
        if (!record0 || !IsMftRecord(record0->data(), recordSize, volume.MftCluster)) return std::nullopt;
        location.FromMirror = true;
    }

    RecordParts parts = PartsOf(record0->data(), recordSize);
    std::vector<Piece> pieces = std::move(parts.Pieces);
    std::optional<int64_t> realSize;
    for (const Piece& piece : pieces)
        if (piece.RealSize) realSize = piece.RealSize;

    if (parts.AttributeList != 0) {
        // The later pieces lie in extension records, which lie in the MFT
        // itself: each is found through the pieces already known.
        const std::vector<unsigned char> list = AttributeListValue(reader, record0->data(), recordSize, parts.AttributeList);
        std::vector<AttributeListEntry> wanted;
        // Entries that point to record 0 are dropped because PartsOf has already taken the pieces
        // in that record.
        for (const AttributeListEntry& e : DecodeAttributeList(list.data(), list.size()))
            if (e.Type == kDataType && e.NameLength == 0 && e.RecordNumber != 0) wanted.push_back(e);
        // Each further round needs at least one entry removed in the round before, so the loop
        // ends even when some records stay out of reach.
        for (bool progress = true; progress && !wanted.empty();) {
            progress = false;
            uint64_t endVcn = 0;
            bool gap = false;
            // Joined once per round: a piece found in this round extends the reachable part of the
            // MFT only from the next round on.
            const RunList known = JoinPieces(pieces, endVcn, gap);
            for (auto it = wanted.begin(); it != wanted.end();) {
                // Record n begins n * recordSize bytes into the MFT; record 40 of 1024 bytes is at
                // byte 40960, VCN 10 with 4096-byte clusters. If no known run covers that yet, the
                // entry waits for a later round.
                std::optional<uint64_t> at = VolumeByteOf(known, it->RecordNumber * recordSize, cluster);
                if (!at) {
                    ++it;
                    continue;
                }
                std::optional<std::vector<unsigned char>> extension = ReadRecord(reader, *at);
                // The extension must name record 0 as its base. A reference of zero throughout
                // marks a base record, so it is turned away although its record number is also 0.
                if (extension && ReferenceRecord(BaseRecordReference(extension->data())) == 0 &&
                    BaseRecordReference(extension->data()) != 0)
                    for (Piece& piece : PartsOf(extension->data(), recordSize).Pieces)
                        if (piece.FirstVcn == it->FirstVcn) pieces.push_back(std::move(piece));
                // Removed even when the read or the checks failed, so that a bad record is not
                // tried again; its missing piece then shows up in the final join.
                it = wanted.erase(it);
                progress = true;
            }
        }
    }

    uint64_t endVcn = 0;
    bool gap = false;
    location.Runs = JoinPieces(pieces, endVcn, gap);
    const uint64_t described = endVcn * cluster;
    // The real size can be smaller than the allocated clusters, and the runs found can cover less
    // than the real size; the smaller of the two holds. Without a positive real size, the clusters
    // described count in full.
    uint64_t bytes = realSize && *realSize > 0 ? std::min<uint64_t>(static_cast<uint64_t>(*realSize), described) : described;
    location.Incomplete = gap || (realSize && static_cast<uint64_t>(*realSize) > described);
    bytes = std::min(bytes, volume.VolumeBytes());
    // Rounded down so that no partial record is reported: 10000 bytes with 1024-byte records
    // become 9216.
    location.Bytes = bytes / recordSize * recordSize;
    if (location.Bytes == 0) return std::nullopt;
    return location;
}

}  // namespace vantrel
