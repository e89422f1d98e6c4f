/*
 * Reads the survey's listed records in batches; readings_[i] belongs to listed[i], so the number
 * of readings marks where the next batch resumes.
 */
#include "ntfs/early_file_readings.h"

#include <algorithm>

#include "ntfs/file_records.h"

namespace vantrel {

RecordReadingAhead ReadListedRecord(const MftRecords& records, uint64_t position, bool showAllFiles,
                                    const platform::NameFilter& filter) {
    RecordReadingAhead out;
    // No volume is passed to ReadFileRecord here, so a record with an attribute list is only
    // flagged and gets no reading.
    out.leftToCaller = AttributeListOffset(records.Image.data() + position, records.RecordSize) != 0;
    if (!out.leftToCaller)
        out.reading = ReadFileRecord(records, nullptr, position, showAllFiles, filter, [] { return true; });
    return out;
}

bool EarlyFileReadings::ReadSome(size_t most) {
    const std::vector<uint64_t>& listed = survey_.UnusedFileRecords();
    const size_t end = std::min(listed.size(), readings_.size() + most);
    if (readings_.size() == end) return false;
    while (readings_.size() < end)
        readings_.push_back(ReadListedRecord(records_, listed[readings_.size()], false, filter_));
    return true;
}

}  // namespace vantrel
