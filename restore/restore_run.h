#pragma once
// A restore of several found files, one after the other, as both the results
// window and the command line run it: the folder of each file is made when
// missing, each file is restored, and the outcome is tallied. A failed write
// ends the run (the disk of the restore folder is full or gone).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "restore/file_restore.h"

namespace vantrel {

struct RestoreItem {
    const FoundFile* File = nullptr;  // a file of the session's results
    std::string Section;              // its folder as the results hold it
    std::string Folder;               // where to write it
    int Row = 0;                      // its place in its folder's list, for the fallback name
};

class RestoreProgress {
public:
    virtual ~RestoreProgress() = default;
    // Runs between files and between runs of a file; false asks to stop.
    virtual bool KeepGoing() = 0;
    // Before file k of n (k counts from 1).
    virtual void FileStarted(size_t, size_t) {}
    virtual void FileEnded(const RestoreItem&, const FileRestoreResult&) {}
    // After each block written, with its byte count.
    virtual void BytesWritten(uint64_t) {}
};

struct RestoreTally {
    int Restored = 0;
    int Damaged = 0;      // restored, but not whole: see IsDamaged
    int NotRestored = 0;  // no folder or no file could be made
    int Skipped = 0;      // nothing to restore
    bool Stopped = false;
    bool WriteFailed = false;
    FileRestoreResult Failure;  // the failed write, when there was one
};

// A restored file that did not come back whole: parts unreadable or lost,
// clusters that the volume has given to other files since (their bytes were
// restored in the file's place), or clusters that all read as zeros (the
// disk discarded them).
bool IsDamaged(const FoundFile& file, const FileRestoreResult& result);

RestoreTally RestoreFiles(ScanSession& session, SectorAccess& disks, const std::vector<RestoreItem>& items,
                          RestoreProgress& progress);

}  // namespace vantrel
