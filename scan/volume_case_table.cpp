/*
 * Finds the table's record through the session's index, reads its data with ReadSmallFile and
 * builds the case folding from the bytes; a failure at either of the first two steps ends in
 * nullopt.
 */
#include "scan/volume_case_table.h"

#include "scan/small_file.h"

namespace vantrel {

namespace {
// Two bytes for each of the 65,536 UTF-16 code units.
constexpr uint64_t kTableBytes = 2 * 65536;
}  // namespace

std::optional<util::CaseFolding> ReadVolumeCaseTable(ScanSession& session, PartitionReader* volume) {
    const uint32_t recordSize = session.ScannedPartition.Geometry.BytesPerRecord;
    const std::optional<uint64_t> position = session.Index.PositionOf(kUpcaseRecord, session.Image.size(), recordSize);
    if (!position) return std::nullopt;
    const std::optional<std::vector<unsigned char>> bytes =
        ReadSmallFile(session.Records(), *position, volume, kTableBytes);
    if (!bytes) return std::nullopt;
    return util::CaseFolding::FromUpcaseTable(bytes->data(), bytes->size());
}

}  // namespace vantrel
