#pragma once
// A restore of several found files, one after the other, as both the results
// window and the command line run it: the restore folder is checked against
// the partition being read (see CheckRestoreDestination), each file is
// written under a name nothing holds yet (see RestoreTarget), and every
// outcome is tallied. A failed write ends the run (the disk of the restore
// folder is full or gone).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "restore/file_restore.h"
#include "restore/restore_destination.h"

namespace vantrel {

struct RestoreItem {
    const FoundFile* File = nullptr;  // a file of the session's results
    std::string Section;              // its folder as the results hold it
    // The found folder whose path from the drive down the file is written
    // under; ScanResults::kNoFolder writes it straight into the restore folder.
    size_t KeptFolder = ScanResults::kNoFolder;
    int Row = 0;  // its place in its folder's list, for the fallback name
};

class RestoreProgress {
public:
    virtual ~RestoreProgress() = default;
    // Runs between files and between runs of a file; false asks to stop.
    virtual bool KeepGoing() = 0;
    // Before file k of n (k counts from 1).
    virtual void FileStarted(size_t, size_t) {}
    virtual void FileEnded(const RestoreItem&, const FileRestoreResult&) {}
    // A found folder made under another name than its own.
    virtual void FolderRenamed(const std::string& /*section*/, const FolderRename&) {}
    // After each block written, with its byte count.
    virtual void BytesWritten(uint64_t) {}
};

struct RestoreRequest {
    std::string Folder;  // the restore folder, made when missing
    // Write even where it cannot be told whether the folder lies on the
    // partition being read (never where it is known to).
    bool TrustFolder = false;
};

struct RestoreTally {
    int Chosen = 0;
    int Restored = 0;     // written, whole or damaged
    int Damaged = 0;      // restored, but not whole: see IsDamaged
    int Renamed = 0;      // restored under another name than its own
    int NotRestored = 0;  // no folder or no file could be made
    int Skipped = 0;      // nothing to restore: no record or no data
    int Left = 0;         // not reached: the restore was stopped or ended by a failed write
    int RenamedFolders = 0;
    bool Stopped = false;
    bool WriteFailed = false;
    FileRestoreResult Failure;  // the failed write, when there was one
    // The restore did not start: the folder lies (or may lie) on the
    // partition being read, or cannot be opened.
    bool Refused = false;
    DestinationCheck Destination;
    std::string RefusedReason;
    // Every chosen file came back whole.
    bool AllWhole() const { return !Refused && !WriteFailed && Restored == Chosen && Damaged == 0; }
};

// A restored file that did not come back whole: parts unreadable or lost,
// clusters that the volume has given to other files since (their bytes were
// restored in the file's place), clusters that all read as zeros (the disk
// discarded them), or a write stopped before its end. contest: what the scan
// judged of the clusters the file shares with other deleted files (null:
// none); a file whose clusters are contested is not called whole.
bool IsDamaged(const FoundFile& file, const FileRestoreResult& result, const ClusterContest* contest = nullptr);

RestoreTally RestoreFiles(ScanSession& session, SectorAccess& disks, const RestoreRequest& request,
                          const std::vector<RestoreItem>& items, RestoreProgress& progress);

}  // namespace vantrel
