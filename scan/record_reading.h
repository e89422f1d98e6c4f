#pragma once
// What Steps 3 and 4 take of one record of the MFT image: a folder's number,
// parent and name; a file's name, parent, size and times. step() runs between
// attributes, as the scan's pump; when it answers false the record is passed
// over. An extension record (one that names a base record) is part of another
// file and never read as a file or folder of its own; nor are the volume's own
// records (the first kFirstUserRecord). A name beginning with "$" is a name
// like any other: users' files and folders may have one ($Recycle.Bin).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "disk/partition_reader.h"
#include "scan/deleted_file_claims.h"
#include "scan/folder_paths.h"
#include "format/mft_record.h"
#include "scan/mft_records.h"
#include "results/scan_results.h"
#include "util/mask_matcher.h"

namespace vantrel {

// A name kept in an extension record (a large folder, a file with many
// names or a very fragmented one): the first $FILE_NAME of the records the
// base record's attribute list names. nullopt when none holds one.
struct SpreadName {
    std::string Name;
    uint64_t ParentReference = 0;
    std::optional<NtfsTimes> Times;  // the times kept with the name
};
// The UTF-16 units of the file's name in its record, as hex of their
// little-endian bytes, when they hold a half of a surrogate pair standing
// alone (the UTF-8 name shows U+FFFD there); "" otherwise.
std::string UnpairedNameUnitsHex(const MftRecords& mft, const FoundFile& file);

std::optional<SpreadName> ReadSpreadName(const MftRecords& mft, PartitionReader* volume, uint64_t position);

template <class Step>
std::optional<FolderTable::Entry> ReadFolderRecord(const MftRecords& mft, PartitionReader* volume, uint64_t position,
                                                   Step&& step) {
    const uint32_t recordSize = mft.RecordSize;
    const unsigned char* record = mft.Image.RecordBytes(position);
    if (!record || !HasRecordSignature(record)) return std::nullopt;
    const RecordHeader header = ReadRecordHeader(record);
    if (!header.IsBase()) return std::nullopt;
    AttributeSpots spots;
    if (!WalkAttributes(record, recordSize, spots, step)) return std::nullopt;
    if (!spots.IsFolder() || (spots.FileName == 0 && spots.AttributeList == 0)) return std::nullopt;
    std::optional<std::string> name;
    std::optional<uint64_t> parent;
    if (spots.FileName != 0) {
        name = FileNameAt(record, recordSize, spots.FileName);
        parent = ParentReferenceAt(record, recordSize, spots.FileName);
    } else if (std::optional<SpreadName> spread = ReadSpreadName(mft, volume, position)) {
        name = std::move(spread->Name);
        parent = spread->ParentReference;
    }
    if (!name || !parent || name->empty() || IsVolumeOwnFile(mft.NumberAt(position), *name)) return std::nullopt;
    return FolderTable::Entry{static_cast<int64_t>(header.Number), *parent, std::move(*name), header.Sequence, header.InUse()};
}

struct FileRecordReading {
    bool counted = false;  // a record Step 4 examines: deleted, or any when all files are shown
    std::optional<FoundFile> file;  // a file to list, when its name passes the mask
    uint64_t parentReference = 0;
    // The name is lost with the extension record that held it (the Linux
    // driver clears those when it deletes a file): the file is listed as
    // "File <record number>" among the lost files.
    bool nameLost = false;
    // The filter could not answer for this name as one folding by the
    // volume's case table would (see NameFilter::AnswersAsTheVolumeWould).
    bool maskUnsure = false;
    // What a deleted file claims of the volume, once Step 4 has judged its
    // share, when the scan gathers the claims.
    std::unique_ptr<DeletedFileClaim> claim;
};

// The name and size of a file whose base record keeps its name or its data
// in extension records. nullopt when no record holds usable data.
struct SpreadFile {
    std::optional<SpreadName> Name;
    int64_t Size = 0;
};
std::optional<SpreadFile> ReadSpreadFile(const MftRecords& mft, PartitionReader* volume, uint64_t position);

template <class Step>
FileRecordReading ReadFileRecord(const MftRecords& mft, PartitionReader* volume, uint64_t position,
                                 bool showAllFiles, const util::NameFilter& filter, Step&& step) {
    FileRecordReading reading;
    const uint32_t recordSize = mft.RecordSize;
    const unsigned char* record = mft.Image.RecordBytes(position);
    if (!record || !HasRecordSignature(record)) return reading;
    const RecordHeader header = ReadRecordHeader(record);
    if (!header.IsBase() || (!showAllFiles && !header.IsFreeFile())) return reading;
    reading.counted = true;
    AttributeSpots spots;
    if (!WalkAttributes(record, recordSize, spots, step)) return reading;
    if (spots.IsFolder()) return reading;

    std::optional<std::string> name;
    std::optional<uint64_t> parent;
    std::optional<int64_t> size;
    std::optional<NtfsTimes> nameTimes;
    if (spots.AttributeList == 0) {
        if (spots.FileName == 0 || spots.Data == 0) return reading;
        name = FileNameAt(record, recordSize, spots.FileName);
        parent = ParentReferenceAt(record, recordSize, spots.FileName);
        if (auto data = DataSizeAt(record, recordSize, spots.Data)) size = data->Size;
        nameTimes = FileNameTimesAt(record, recordSize, spots.FileName);
    } else {
        // The name or pieces of the data may lie in extension records.
        if (std::optional<SpreadFile> spread = ReadSpreadFile(mft, volume, position)) {
            size = spread->Size;
            if (spread->Name) {
                name = std::move(spread->Name->Name);
                parent = spread->Name->ParentReference;
                nameTimes = spread->Name->Times;
            } else if (!header.InUse()) {
                name = "File " + std::to_string(mft.NumberAt(position));
                parent = 0;
                reading.nameLost = true;
            }
        }
    }
    if (!name || !parent || !size || name->empty() || IsVolumeOwnFile(mft.NumberAt(position), *name)) return reading;
    reading.maskUnsure = !filter.AnswersAsTheVolumeWould(*name);
    if (!filter.Matches(*name)) return reading;

    FoundFile file;
    file.Name = std::move(*name);
    file.RecordPosition = position;
    file.Size = *size;
    file.Deleted = !header.InUse();
    // Without $STANDARD_INFORMATION the times kept in $FILE_NAME serve.
    std::optional<NtfsTimes> times =
        spots.StandardInformation ? StandardTimesAt(record, recordSize, spots.StandardInformation) : std::nullopt;
    file.Times = times ? *times : nameTimes.value_or(NtfsTimes{});
    reading.file = std::move(file);
    reading.parentReference = *parent;
    return reading;
}

}  // namespace vantrel
