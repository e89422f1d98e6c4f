/*
 * Gets the MFT's run list out of a raw record 0, then derives the volume's cluster size from it
 * without a boot sector. The first run names the cluster where record 0 lies, so the byte at which
 * it was read, divided by that cluster number, gives the size.
 */
#include "format/mft_record_zero.h"

#include <vector>

#include "format/attribute.h"
#include "format/mft_record.h"
#include "format/record_header.h"

namespace vantrel {

std::optional<RunList> MftRunsOfRecordZero(const unsigned char* raw, uint32_t recordSize) {
    if (!HasRecordSignature(raw)) return std::nullopt;
    if (const RecordHeader header = ReadRecordHeader(raw); header.Number != 0 || !header.IsBase()) return std::nullopt;
    // The run list may cross a block end, so the fix-ups are needed, and they write into the
    // buffer.
    std::vector<unsigned char> copy(raw, raw + recordSize);
    ApplyFixups(copy.data(), recordSize);
    AttributeSpots spots;
    // The result is ignored on purpose: a $DATA noted before an abandoned walk is still used.
    WalkAttributes(copy.data(), recordSize, spots, [] { return true; });
    const std::optional<NonResidentFields> data =
        spots.Data ? NonResidentAt(copy.data(), recordSize, spots.Data) : std::nullopt;
    if (!data || data->FirstVcn != 0) return std::nullopt;
    RunList runs = DecodeRunList(copy.data(), data->RunsOffset, recordSize, [] {});
    if (runs.empty() || runs[0].Sparse || runs[0].Lcn <= 0) return std::nullopt;
    return runs;
}

std::optional<uint32_t> ClusterSizeWhereRecordZeroLies(const RunList& runs, uint64_t partitionByte,
                                                       uint32_t sectorBytes) {
    if (runs.empty() || runs[0].Sparse || runs[0].Lcn <= 0 || sectorBytes == 0) return std::nullopt;
    const uint64_t lcn = static_cast<uint64_t>(runs[0].Lcn);
    // Byte 3221225472 with LCN 786432 gives 4096. A copy read at byte 8192 with the same run
    // leaves a remainder and is refused.
    const uint64_t cluster = partitionByte / lcn;
    if (partitionByte % lcn != 0 || cluster < sectorBytes || cluster > (2u << 20) || (cluster & (cluster - 1)) != 0 ||
        cluster % sectorBytes != 0)
        return std::nullopt;
    return static_cast<uint32_t>(cluster);
}

}  // namespace vantrel
