/*
 * Turns a file's records into either its resident bytes or one joined run list. DecodeFileData
 * gathers the base record with its extension records, and CollectData adds what each holds to one
 * shared list of pieces and one shared resident value. Size and compression then come from the
 * piece at VCN 0 alone, while the runs come from all pieces joined.
 */
#include "scan/file_data.h"

#include "format/data_pieces.h"
#include "scan/file_records.h"

namespace vantrel {
namespace {

constexpr uint16_t kCompressedFlag = 0x0001;
constexpr uint8_t kLargestCompressionUnit = 16;  // log2 of clusters; NTFS uses 4

// The unnamed $DATA attributes of one record: a resident value, or the
// non-resident pieces.
void CollectData(const unsigned char* record, uint32_t recordSize, FileData& file, std::vector<DataPiece>& pieces,
                 bool& resident, const std::function<void()>& pump) {
    ForEachAttribute(record, recordSize, [&](uint32_t a) {
        if (pump) pump();
        std::optional<AttributeHeader> h = AttributeAt(record, recordSize, a);
        if (!h) return false;
        if (h->Type != kDataType || h->NameLength != 0) return true;
        if (!h->NonResident) {
            std::optional<std::pair<uint32_t, uint32_t>> value = ResidentValueAt(record, recordSize, a);
            if (!value || resident) return true;  // a value that runs past the record is not data
            // Shared by all the file's records, so the first value counts and later ones are
            // skipped. A flag is needed because an empty file's value has no bytes.
            resident = true;
            file.ResidentData.assign(record + value->first, record + value->first + value->second);
            return true;
        }
        if (std::optional<DataPiece> piece = DataPieceAt(record, recordSize, a, pump)) pieces.push_back(std::move(*piece));
        return true;
    });
}

}  // namespace

bool DecodeFileData(const MftRecords& mft, uint64_t position, PartitionReader* volume, FileData& file,
                    const std::function<void()>& pump) {
    // Cleared before the first return, so a reused file holds nothing of an earlier decode even on
    // failure.
    file = FileData{};
    const unsigned char* base = mft.At(position);
    if (!base) return false;
    const FileRecordSet set = RecordsOfFile(mft, base, mft.NumberAt(position), volume);
    file.MissingRecords = set.Missing;

    std::vector<DataPiece> pieces;
    bool resident = false;
    for (const unsigned char* record : set.Records) CollectData(record, mft.RecordSize, file, pieces, resident, pump);

    if (resident && pieces.empty()) {
        file.HasData = true;
        file.Resident = true;
        file.Size = static_cast<int64_t>(file.ResidentData.size());
        return true;
    }
    // Non-resident pieces outweigh a resident value, so its bytes are dropped.
    file.ResidentData.clear();
    // Points into pieces, so all that is needed of it is read before JoinDataPieces takes the
    // vector.
    const DataPiece* first = nullptr;
    for (const DataPiece& piece : pieces)
        if (piece.FirstVcn == 0 && !first) first = &piece;
    // Without the piece at VCN 0 the file's size is not known: no data.
    if (!first || !first->RealSize || *first->RealSize < 0) return true;
    file.HasData = true;
    file.Size = *first->RealSize;
    // CompressionUnit is an exponent: 4 gives 1u << 4 = 16 clusters. The upper bound keeps the
    // shift within 32 bits.
    if ((first->Flags & kCompressedFlag) && first->CompressionUnit > 0 &&
        first->CompressionUnit <= kLargestCompressionUnit)
        file.CompressionUnitClusters = 1u << first->CompressionUnit;
    JoinedRuns joined = JoinDataPieces(std::move(pieces), true);
    file.Runs = std::move(joined.Runs);
    file.MissingClusters = joined.MissingClusters;
    return true;
}

}  // namespace vantrel
