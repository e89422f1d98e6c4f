#include "ntfs/record_reading.h"

#include "ntfs/file_data.h"
#include "ntfs/file_records.h"

namespace vantrel {

std::optional<SpreadFile> ReadSpreadFile(const MftRecords& mft, PartitionReader* volume, uint64_t position) {
    unsigned char* base = mft.At(position);
    if (!base) return std::nullopt;
    const FileRecordSet set = RecordsOfFile(mft, base, mft.NumberAt(position), volume);
    SpreadFile spread;
    bool named = false;
    for (unsigned char* record : set.Records) {
        AttributeSpots spots;
        WalkAttributes(record, mft.RecordSize, spots, [] { return true; });
        if (spots.FileName == 0) continue;
        std::optional<std::string> name = FileNameAt(record, mft.RecordSize, spots.FileName);
        std::optional<uint64_t> parent = ParentReferenceAt(record, mft.RecordSize, spots.FileName);
        if (!name || !parent) continue;
        spread.Name = std::move(*name);
        spread.ParentReference = *parent;
        spread.NameTimes = FileNameTimesAt(record, mft.RecordSize, spots.FileName);
        named = true;
        break;
    }
    if (!named) return std::nullopt;
    FileData data;
    if (!DecodeFileData(mft, position, volume, data, nullptr) || !data.HasData) return std::nullopt;
    spread.Size = data.Size;
    return spread;
}

}  // namespace vantrel
