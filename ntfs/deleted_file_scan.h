#pragma once
// The scan of a partition for the MFT records of deleted files, in four steps:
//   1. find the MFT: where the boot sector and the MFT's own record say it
//      lies; failing that, probe 2000 evenly spaced clusters for the record
//      signature and widen each hit into a chunk of the MFT by two bisections;
//   2. read the MFT (or the chunks, back to back) into the MFT image;
//   3. collect the folder records into a FolderTable;
//   4. take each deleted file record (every file record when all files are
//      shown) that matches the mask, build its folder path, tell from the
//      volume's cluster bitmap how much of it can still be recovered, and
//      store it.
// The scan runs on the caller's thread. It reports to its events, and
// between units of work it polls them and reads the requests (Skip, Stop)
// they carry.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "disk/ntfs_volume.h"
#include "disk/partition_reader.h"
#include "disk/sector_access.h"
#include "ntfs/early_file_readings.h"
#include "ntfs/folder_paths.h"
#include "ntfs/mft_location.h"
#include "ntfs/cluster_bitmap.h"
#include "ntfs/mft_record.h"
#include "ntfs/mft_records.h"
#include "ntfs/mft_survey.h"
#include "ntfs/record_reading.h"
#include "ntfs/scan_events.h"
#include "ntfs/scan_results.h"
#include "platform/mask_matcher.h"

namespace vantrel {

inline constexpr int kProbeCount = 2000;
inline constexpr int kLastProbePercent = 90;
inline constexpr uint64_t kChunkReadClusters = 128;
// The MFT found by the volume's own description is read in pieces of this size.
inline constexpr uint64_t kMftReadBytes = 8u << 20;

// A stretch of clusters that the probes found to hold MFT records.
struct MftChunk {
    int64_t Start = 0;    // first cluster
    uint64_t Length = 0;  // clusters
};

// What outlives a scan: the partition, the MFT image and the found files.
// Record positions stored in Results refer into Image.
struct ScanSession {
    SelectedPartition ScannedPartition;
    std::vector<MftChunk> Chunks;
    MftImage Image;
    MftRecordIndex Index;  // where each record lies in Image
    ScanResults Results;

    MftRecords Records() { return MftRecords{Image, ScannedPartition.Geometry.BytesPerRecord, Index}; }
};

struct ScanOptions {
    std::string FileMask = platform::kEveryNameMask;
    bool ShowAllFiles = true;
};

struct ScanOutcome {
    MftFound Mft = MftFound::NotFound;
    uint64_t MftRecords = 0;  // records in the image the scan read
    bool MftComplete = true;  // every piece of the MFT's run list was found
    int64_t FoundCount = 0;   // records examined in Step 4
    bool Stopped = false;
    bool MaskRejected = false;
    std::string MaskError;
};

class DeletedFileScan {
public:
    DeletedFileScan(SectorAccess& disks, ScanEvents& events);

    // The whole scan of the volume: the four steps and the end. The session
    // receives the image and the results. A mask that cannot be used is
    // rejected before anything is read.
    ScanOutcome Run(const NtfsVolume& volume, const ScanOptions& options, ScanSession& session);

    // Steps 3 and 4 alone, over the image the session already holds (no disk
    // read, no question): what the scan does after its reads.
    ScanOutcome ScanImage(const SelectedPartition& partition, const ScanOptions& options, ScanSession& session);

private:
    bool Pump();  // false when the scan is stopped or skipping
    bool AttributeStep();
    bool Stopped() const { return events_.Requests().StopAsked(); }
    void BeginStep(ScanStep step);
    void ShowPercent(int64_t done, int64_t total);
    void StartSession(const SelectedPartition& partition, ScanSession& session);
    void FindChunks(ScanSession& session);
    int64_t BisectEdge(int64_t probe, int64_t spacing, bool lower);
    void ReadChunks(ScanSession& session);
    void ReadMft(const MftLocation& location, ScanSession& session, MftSurvey& survey, EarlyFileReadings* early);
    void PlanBitmapEarly(ScanSession& session, const MftSurvey& survey);
    void TakeSizesFromImage(ScanSession& session);
    void ShowMftFound(const ScanOutcome& outcome);
    struct ClusterCopy {
        uint64_t clusters;
        size_t offset;  // in the image
    };
    using ClusterCopies = std::map<int64_t, ClusterCopy>;  // first cluster -> where it was read
    void FillClusters(MftImage& image, size_t off, int64_t cluster, uint64_t count, ClusterCopies& copies);
    void FindFolders(ScanSession& session, MftSurvey& survey, FolderTable& folders);
    void FindFiles(ScanSession& session, const MftSurvey& survey, const FolderTable& folders,
                   const ScanOptions& options, const platform::NameFilter& filter, ScanOutcome& outcome,
                   EarlyFileReadings* early);
    bool StartsWithRecordSignature(int64_t cluster);
    // How much of a deleted file no other file holds now; volume reads an
    // attribute list kept outside the record (null: none is read).
    int RecoverableShare(const MftRecords& records, uint64_t position, PartitionReader* volume) const;

    SectorAccess& disks_;
    ScanEvents& events_;
    PartitionReader reader_;
    PartitionReader* volume_ = nullptr;  // the disk behind the image; none for a scan of an image alone
    std::optional<ClusterBitmap> bitmap_;  // the volume's cluster bitmap, when it could be read
    std::optional<ClusterBitmapPlan> bitmapPlan_;  // made in Step 2, when record 6 allowed it
    bool bitmapPlanTried_ = false;
    std::vector<unsigned char> cluster_;  // one cluster, for the probes
    int lastPercent_ = 0;
};

}  // namespace vantrel
