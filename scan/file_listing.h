#pragma once
// Steps 3 and 4 of a scan, over the MFT image that Step 2 read:
//   3. the records not surveyed yet, then the folder records into a FolderTable;
//   4. each deleted file record (every file record when all files are
//      shown) that matches the mask, placed in its folder of the results,
//      with how much of it the volume's cluster bitmap says can still be
//      recovered.
#include <cstdint>

#include "disk/partition_reader.h"
#include "scan/cluster_bitmap.h"
#include "scan/early_file_readings.h"
#include "scan/folder_paths.h"
#include "scan/mft_survey.h"
#include "scan/scan_pacer.h"
#include "scan/scan_session.h"
#include "util/mask_matcher.h"

namespace vantrel {

class FileListing {
public:
    // volume: the disk behind the image, for attribute lists kept outside
    // their records; null for an image alone. bitmap: null when the
    // volume's cluster bitmap could not be read.
    FileListing(ScanSession& session, PartitionReader* volume, const ClusterBitmap* bitmap, ScanPacer& pacer)
        : session_(session), volume_(volume), bitmap_(bitmap), pacer_(pacer) {}

    // Step 3. A skip leaves the remaining folders out, not the survey that
    // the files' readings need.
    void FindFolders(MftSurvey& survey, FolderTable& folders);
    // Step 4; early: the readings Step 2 took, when it took any. Answers the
    // records examined.
    int64_t FindFiles(const MftSurvey& survey, const FolderTable& folders, bool showAllFiles,
                      const util::NameFilter& filter, EarlyFileReadings* early);

    // The files of an earlier file system: each counts as deleted, whatever
    // its record said when that file system was replaced.
    void CountEveryFileDeleted() { everyFileDeleted_ = true; }
    // Gathers into claims what each listed deleted file claims of the volume,
    // its files counted as of this source (FoundFile::Source). Only with a
    // cluster bitmap: the claims are its free clusters.
    void CollectClaims(DeletedFileClaims* claims, uint16_t source) {
        claims_ = claims;
        source_ = source;
    }

private:
    // How much of a deleted file no other file holds now; volume reads an
    // attribute list kept outside the record (null: none is read). claim
    // receives what the file claims, when claims are gathered.
    int RecoverableShare(const MftRecords& records, uint64_t position, PartitionReader* volume, const FoundFile& file,
                         std::unique_ptr<DeletedFileClaim>& claim) const;

    ScanSession& session_;
    PartitionReader* volume_;
    const ClusterBitmap* bitmap_;
    ScanPacer& pacer_;
    bool everyFileDeleted_ = false;
    DeletedFileClaims* claims_ = nullptr;
    uint16_t source_ = 0;
};

}  // namespace vantrel
