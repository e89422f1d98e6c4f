#pragma once
// What Steps 3 and 4 take of one record of the MFT image: a folder's number,
// parent and name; a file's name, parent, size and times. step() runs between
// attributes, as the scan's pump; when it answers false the record is passed over.
#include <cstdint>
#include <optional>
#include <string>

#include "ntfs/folder_paths.h"
#include "ntfs/mft_record.h"
#include "ntfs/scan_results.h"
#include "platform/mask_matcher.h"

namespace vantrel {

template <class Step>
std::optional<FolderTable::Entry> ReadFolderRecord(unsigned char* record, uint32_t recordSize, Step&& step) {
    if (!HasRecordSignature(record)) return std::nullopt;
    AttributeSpots spots;
    if (!WalkAttributes(record, recordSize, spots, step)) return std::nullopt;
    if (!spots.IsFolder() || spots.FileName == 0) return std::nullopt;
    ApplyFixups(record, recordSize);
    auto name = FileNameAt(record, recordSize, spots.FileName);
    auto parent = ParentNumberAt(record, recordSize, spots.FileName);
    if (!name || !parent || name->empty() || (*name)[0] == '$') return std::nullopt;
    return FolderTable::Entry{RecordNumber(record), static_cast<int64_t>(*parent), std::move(*name)};
}

struct FileRecordReading {
    bool counted = false;  // a record Step 4 examines: deleted, or any when all files are shown
    std::optional<FoundFile> file;  // a file to list, when its name passes the mask
    int64_t parent = 0;
};

template <class Step>
FileRecordReading ReadFileRecord(unsigned char* record, uint32_t recordSize, uint64_t position, bool showAllFiles,
                                 const platform::NameFilter& filter, Step&& step) {
    FileRecordReading reading;
    if (!HasRecordSignature(record)) return reading;
    if (!showAllFiles && RecordFlags(record) != 0) return reading;
    reading.counted = true;
    AttributeSpots spots;
    if (!WalkAttributes(record, recordSize, spots, step)) return reading;
    if (spots.IsFolder() || spots.FileName == 0 || spots.Data == 0) return reading;
    ApplyFixups(record, recordSize);
    auto name = FileNameAt(record, recordSize, spots.FileName);
    auto parent = ParentNumberAt(record, recordSize, spots.FileName);
    auto data = DataSizeAt(record, recordSize, spots.Data);
    if (!name || !parent || !data || name->empty() || (*name)[0] == '$') return reading;
    if (size_t eq = name->find('='); eq != std::string::npos) name->erase(eq, 1);
    if (!filter.Matches(*name)) return reading;

    FoundFile file;
    file.Name = std::move(*name);
    file.RecordPosition = position;
    file.Size = data->Size;
    // Without $STANDARD_INFORMATION the times kept in $FILE_NAME serve.
    std::optional<NtfsTimes> times =
        spots.StandardInformation ? StandardTimesAt(record, recordSize, spots.StandardInformation) : std::nullopt;
    if (!times) times = FileNameTimesAt(record, recordSize, spots.FileName);
    file.Times = times.value_or(NtfsTimes{});
    reading.file = std::move(file);
    reading.parent = static_cast<int64_t>(*parent);
    return reading;
}

}  // namespace vantrel
