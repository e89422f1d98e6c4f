#pragma once
// The scan of a partition for the MFT records of deleted files, in four steps:
//   1. probe 2000 evenly spaced clusters for the record signature and widen
//      each hit into a chunk of the MFT by two bisections;
//   2. read the chunks back to back into MFTImage;
//   3. collect the folder records into FolderTable;
//   4. take each deleted file record (every file record when all files are
//      shown) that matches the mask, build its folder path and store it.
// The scan runs on the caller's thread. Between units of work it calls the
// front end's Pump and then reads the flags, which the front end's Stop and
// Skip set.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/language_file.h"
#include "app/user_prompt.h"
#include "disk/drive_list.h"
#include "disk/sector_access.h"
#include "ntfs/folder_paths.h"
#include "ntfs/mft_file.h"
#include "ntfs/scan_results.h"
#include "platform/mask_matcher.h"

namespace vantrel {

inline constexpr int kProbeCount = 2000;
inline constexpr int kLastProbePercent = 90;
inline constexpr uint32_t kChunkReadClusters = 128;
inline constexpr const char* kEveryNameMask = "*.*";

struct ScanFlags {
    bool ScanRunning = false;  // cleared by Stop
    bool SkipStep = false;     // set by Skip
};

struct MftChunk {
    int32_t Start = 0;   // first cluster
    int32_t Length = 0;  // clusters
};

// What outlives a scan: the image, the chunks, the found files and the file
// last decoded. Positions stored in Results refer into MFTImage.
struct ScanSession {
    Selection ScannedPartition;
    std::vector<MftChunk> MFTChunks;
    MftImage MFTImage;
    ScanResults Results;
    TMFTFile CurrentFile;
};

class ScanFrontEnd {
public:
    virtual ~ScanFrontEnd() = default;
    // Runs the front end's pending work (window events, Ctrl-C); may change the flags.
    virtual void Pump() = 0;
    // The scan is prepared and about to run its steps.
    virtual void ScanStarted() {}
    virtual void ShowStep(int step, const std::string& infoLine) = 0;
    virtual void ShowPercent(int percent) = 0;
    virtual void ShowFoundCount(int32_t count) = 0;  // at each multiple of 100
    // The steps are over; called before the closing message, if any.
    virtual void ScanEnded() {}
};

struct ScanOptions {
    std::string FileMask = kEveryNameMask;
    bool ShowAllFiles = true;
};

struct ScanOutcome {
    int32_t FoundCount = 0;
    bool Stopped = false;
    bool MaskRejected = false;
    std::string MaskError;
};

// Trims blanks and control characters from both ends; an empty mask becomes "*.*".
std::string TrimFileMask(const std::string& mask);

class DeletedFileScan {
public:
    DeletedFileScan(SectorAccess& disks, const LanguageFile& texts, UserPrompt& prompt, ScanFrontEnd& frontEnd,
                    FolderTree& tree, ScanFlags& flags);

    // The whole scan of the selected partition: the boot sector check, the
    // four steps and the end. The session receives the image and the results.
    ScanOutcome Run(const Selection& selection, const ScanOptions& options, ScanSession& session);

    // Steps 3 and 4 alone, over the MFTImage the session already holds (no
    // disk read, no question): what the scan does after its reads. The mask
    // must be well-formed.
    ScanOutcome ScanImage(const Selection& selection, const ScanOptions& options, ScanSession& session);

private:
    bool Pump();  // false when the scan is stopped or skipping
    bool AttributeStep();
    void BeginStep(int step, const char* key, const char* fallback);
    void ShowPercent(int64_t done, int64_t total);
    void FindChunks(ScanSession& session);
    bool BisectEdge(int32_t probe, int32_t spacing, bool lower, int32_t& edge);
    void ReadChunks(ScanSession& session);
    struct ClusterCopy {
        int64_t clusters;
        size_t offset;  // in MFTImage
    };
    using ClusterCopies = std::map<int64_t, ClusterCopy>;  // first cluster -> where it was read
    void FillClusters(MftImage& image, size_t off, int64_t cluster, int64_t count, ClusterCopies& copies);
    void FindFolders(ScanSession& session, FolderTable& folders);
    void FindFiles(ScanSession& session, const FolderTable& folders, const ScanOptions& options, const platform::FileMask* mask,
                   ScanOutcome& outcome);
    bool ReadCluster(int64_t cluster, unsigned char* buffer);

    SectorAccess& disks_;
    const LanguageFile texts_;  // a copy: callers may pass a temporary
    UserPrompt& prompt_;
    ScanFrontEnd& frontEnd_;
    FolderTree& tree_;
    ScanFlags& flags_;
    Selection selection_;
    int lastPercent_ = 0;
};

}  // namespace vantrel
