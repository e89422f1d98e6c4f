/*
 * Reads a file's name and size when its attributes may lie in several MFT records. ReadSpreadFile
 * decodes the data first, then has ReadSpreadName search the file's record set. The first record
 * with a readable name and parent wins.
 */
#include "ntfs/record_reading.h"

#include "ntfs/file_data.h"
#include "ntfs/file_records.h"

namespace vantrel {

std::optional<SpreadName> ReadSpreadName(const MftRecords& mft, PartitionReader* volume, uint64_t position) {
    const unsigned char* base = mft.At(position);
    if (!base) return std::nullopt;
    const FileRecordSet set = RecordsOfFile(mft, base, mft.NumberAt(position), volume);
    for (const unsigned char* record : set.Records) {
        AttributeSpots spots;
        WalkAttributes(record, mft.RecordSize, spots, [] { return true; });
        // An offset of 0 means this record holds no $FILE_NAME; another record of the set may.
        if (spots.FileName == 0) continue;
        std::optional<std::string> name = FileNameAt(record, mft.RecordSize, spots.FileName);
        std::optional<uint64_t> parent = ParentReferenceAt(record, mft.RecordSize, spots.FileName);
        if (!name || !parent) continue;
        return SpreadName{std::move(*name), *parent, FileNameTimesAt(record, mft.RecordSize, spots.FileName)};
    }
    return std::nullopt;
}

std::optional<SpreadFile> ReadSpreadFile(const MftRecords& mft, PartitionReader* volume, uint64_t position) {
    FileData data;
    if (!DecodeFileData(mft, position, volume, data, nullptr) || !data.HasData) return std::nullopt;
    SpreadFile spread;
    // A name that cannot be read does not fail the call: the size is still returned, with Name
    // left nullopt.
    spread.Name = ReadSpreadName(mft, volume, position);
    spread.Size = data.Size;
    return spread;
}

}  // namespace vantrel
