#pragma once
// Step 4's readings of the deleted files' records, taken early: while Step 2
// waits for the disk, the scan's thread reads the records the survey has
// listed so far, each as it comes, while it is fresh in the cache. Step 4
// then takes these readings instead of reading the records again. A record
// with an attribute list is only marked: its parts may lie outside the MFT
// image read so far, and only Step 4 reads them (from the disk if need be).
#include <cstddef>
#include <memory>
#include <vector>

#include "scan/mft_records.h"
#include "scan/mft_survey.h"
#include "scan/record_reading.h"
#include "util/mask_matcher.h"

namespace vantrel {

// What Step 4 takes of one record.
struct RecordReadingAhead {
    FileRecordReading reading;  // with the recoverable share of a deleted file, once Step 4 knows it
    // Read on the scan's thread: the record has an attribute list, or the
    // mask may judge its name otherwise by the volume's case table.
    bool leftToCaller = false;
};

class EarlyFileReadings {
public:
    // Of the records in survey.ListedFileRecords(), as Step 4 reads them.
    // When every file is listed, an existing file's record that Step 4 reads
    // again on its own thread is kept in the image: the survey left it on
    // the disk.
    EarlyFileReadings(const MftSurvey& survey, const MftRecords& records, const util::NameFilter& filter)
        : survey_(survey), records_(records), filter_(filter) {}
    // Every record the survey listed must be read before the survey's buffer
    // is given back: the image does not keep an existing file's record.
    bool ReadsBeforeBuffersEnd() const { return survey_.ListsEveryFile(); }

    // Reads up to most of the listed records not read yet; false when every
    // record listed so far was read.
    bool ReadSome(size_t most);
    // The readings taken: those of the first Count() listed records.
    size_t Count() const { return count_; }
    // Reading n, moved out; each is taken once, in order. The memory of the
    // readings taken is given back a block at a time.
    RecordReadingAhead Take(size_t n);

private:
    // The readings lie in blocks that never move: the list grows without
    // copying what it holds, and touches memory only once.
    static constexpr size_t kBlock = 256;
    const MftSurvey& survey_;
    const MftRecords records_;
    const util::NameFilter& filter_;
    std::vector<std::unique_ptr<RecordReadingAhead[]>> blocks_;
    size_t count_ = 0;
};

// The reading of one listed record, without its recoverable share: what
// the scan takes of it early or, failing that, in Step 4.
RecordReadingAhead ReadListedRecord(const MftRecords& records, uint64_t position, bool showAllFiles,
                                    const util::NameFilter& filter);

}  // namespace vantrel
