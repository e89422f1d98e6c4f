#pragma once
// The first look at each record of the MFT image, taken as soon as the
// record is read (while the disk delivers the records after it): the update
// sequence fix-up applied, an extension record noted under the base record it
// names, and the records the later steps read listed: the folders' and the
// deleted files' (every file's, when every file is listed). A compact image
// keeps these records, the extension records and the volume's own first
// records as the survey passes them; an existing file's record, listed when
// every file is, stays on the disk, read again if a restore or a preview asks
// for it (the file is listed from the record before the survey's buffer is
// given back). The survey is the last to see the others.
#include <cstdint>
#include <vector>

#include "scan/cluster_claims.h"
#include "scan/mft_records.h"

namespace vantrel {

// What a compact image keeps as the survey passes: the records the later
// steps read, or nothing (an earlier MFT, whose records are all read again
// from the disk when asked for).
enum class SurveyKeeps { ListedRecords, Nothing };

class MftSurvey {
public:
    // Forgets the extension records the index noted before. everyFile: every
    // file is listed, existing ones too.
    MftSurvey(MftImage& image, uint32_t recordSize, MftRecordIndex& index, bool everyFile = false,
              SurveyKeeps keeps = SurveyKeeps::ListedRecords);

    // The image position of the first record not surveyed yet.
    uint64_t Next() const { return next_; }
    // The records not surveyed yet that end at or before image byte end.
    void TakeUpTo(uint64_t end);
    void TakeNext();

    // Image positions, in image order, of the base records surveyed whose
    // attributes make them folders.
    const std::vector<uint64_t>& FolderRecords() const { return folderRecords_; }
    // The same of the base records whose header says neither in use nor a
    // folder: the deleted files' records.
    const std::vector<uint64_t>& UnusedFileRecords() const { return unusedFileRecords_; }
    // The records Step 4 lists files from: the deleted files' records, or
    // every base record when every file is listed.
    const std::vector<uint64_t>& ListedFileRecords() const { return everyFile_ ? baseRecords_ : unusedFileRecords_; }
    bool ListsEveryFile() const { return everyFile_; }
    // Gathers into claims the clusters of every record in use surveyed from now on.
    void CollectClaims(ClusterClaims* claims) { claims_ = claims; }

private:
    MftImage& image_;
    const uint32_t recordSize_;
    MftRecordIndex& index_;
    const bool everyFile_;
    const SurveyKeeps keeps_;
    uint64_t next_ = 0;
    ClusterClaims* claims_ = nullptr;
    std::vector<uint64_t> folderRecords_;
    std::vector<uint64_t> unusedFileRecords_;
    std::vector<uint64_t> baseRecords_;  // when every file is listed
};

}  // namespace vantrel
