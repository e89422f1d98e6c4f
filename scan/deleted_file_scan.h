#pragma once
// The scan of an opened NTFS volume for the MFT records of deleted files, in
// four steps, each a stage of its own:
//   1. find the MFT: where the boot sector and the MFT's own record say it
//      lies (mft_location); failing that, probe the partition (mft_probe);
//   2. read the MFT into the MFT image (mft_reading, or the probed chunks);
//   3. collect the folder records, and
//   4. the files, into the results (file_listing).
// The scan runs on the caller's thread. It reports to its events, and
// between units of work it polls them and reads the requests (Skip, Stop)
// they carry.
#include <cstdint>
#include <string>

#include "partitions/ntfs_volume.h"
#include "disk/sector_access.h"
#include "scan/deleted_file_claims.h"
#include "scan/scan_events.h"
#include "scan/scan_session.h"
#include "util/mask_matcher.h"

namespace vantrel {

struct ScanOptions {
    std::string FileMask = util::kEveryNameMask;
    bool ShowAllFiles = true;
    // Then read the whole partition for the records of earlier file systems
    // (a quick format, a reformat, a moved MFT) and list their files too.
    bool Deep = false;
    // Then keep in the session the clusters no listed file claims
    // (ScanSession::Unclaimed), for a carving of their contents.
    bool KeepUnclaimed = false;
    // With KeepUnclaimed: also the clusters the bitmap marks in use that no
    // record in use claims (bits a crash or a quick format left behind), when
    // every record of the MFT was read.
    bool UnclaimedTakesAllocated = false;
};

struct ScanOutcome {
    MftFound Mft = MftFound::NotFound;
    uint64_t MftRecords = 0;  // records in the image the scan read
    bool MftComplete = true;  // every piece of the MFT's run list was found
    uint64_t UnreadableMftRecords = 0;  // lying on sectors the drive could not read
    int64_t FoundCount = 0;   // records examined in Step 4 (and by the deep scan)
    size_t EarlierFileSystems = 0;  // found by a deep scan, with files listed
    ContestTally Contests;  // deleted files that lost clusters to later ones, or share them
    bool Stopped = false;
    bool MaskRejected = false;
    std::string MaskError;
    // Of the look for files without a record, when asked for.
    size_t CarvedFiles = 0, CarvedComplete = 0;
    uint64_t UnclaimedBytes = 0;
    // With UnclaimedTakesAllocated: the clusters so taken, or that they could
    // not be (the MFT was not read whole: a claim could be missing).
    uint64_t AllocatedUnclaimedClusters = 0;
    bool AllocatedRefused = false;
};

class DeletedFileScan {
public:
    DeletedFileScan(SectorAccess& disks, ScanEvents& events) : disks_(disks), events_(events) {}

    // The whole scan of the volume: the four steps and the end. The session
    // receives the image and the results. A mask that cannot be used is
    // rejected before anything is read.
    ScanOutcome Run(const NtfsVolume& volume, const ScanOptions& options, ScanSession& session);

    // Steps 3 and 4 alone, over the image the session already holds (no disk
    // read, no question): what the scan does after its reads.
    ScanOutcome ScanImage(const SelectedPartition& partition, const ScanOptions& options, ScanSession& session);

private:
    SectorAccess& disks_;
    ScanEvents& events_;
};

}  // namespace vantrel
