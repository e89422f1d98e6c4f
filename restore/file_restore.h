#pragma once
// Restores one found file: decodes its records in the MFT image and writes its
// data into a new file (see CopyFileData for how the data is read).
//   - A run that cannot be read is written as zeros of its length, so the
//     file keeps its size; the file is reported as damaged.
//   - A file in several MFT records comes back whole from all of them; a
//     piece whose record is lost is written as zeros and the file reported
//     incomplete.
//   - No file is written longer than the partition it comes from.
//   - An empty file comes back as an empty file.
//   - The file gets its modification and access times (and, on Windows, its
//     creation time) from the scan's result.
//   - It is always a new file, under a name nothing held (see RestoreTarget):
//     never written over anything, never through a link.
#include <cstdint>
#include <functional>
#include <string>

#include "disk/sector_access.h"
#include "scan/scan_session.h"
#include "scan/file_data_copy.h"
#include "restore/restore_target.h"

namespace vantrel {

enum class RestoreStatus {
    Restored,            // a file was written (possibly stopped early, possibly damaged)
    NoRecord,            // no usable record position, or no usable $DATA in it
    CannotCreateFolder,  // the folder to write into could not be made
    CannotCreate,        // the file could not be made
    WriteFailed,         // a write failed: the whole restore must end
};

struct FileRestoreResult {
    RestoreStatus Status = RestoreStatus::NoRecord;
    std::string WrittenPath;
    // Written under another name than its own (RenameReason flags): one that
    // Windows could not hold, spelled out (see RestoreName); one taken,
    // numbered; one too long, shortened; or the fallback name.
    unsigned RenameReasons = 0;
    bool Renamed() const { return RenameReasons != 0; }
    int UnreadableRuns = 0;
    // The file's bytes written as zeros because their sectors could not be read.
    std::vector<FileStretch> Lost;
    // Parts of the data no record describes any more (a lost extension
    // record, runs that end before the file), or compressed in an unknown way.
    bool Incomplete = false;
    // Every byte read from the file's clusters (it has some that are not
    // sparse) was zero: many SSDs answer so for clusters freed since (TRIM),
    // and the file's own bytes are gone.
    bool ReadAsZeros = false;
    bool Stopped = false;  // the stop request came while this file was written
    std::string Error;     // the system's words for a failed write
};

// file: a file of the session's results, written into target in the folder
// of keptFolder (see RestoreTarget::CreateFile); name: the name to give it
// (made safe by RestoreName); fallbackName: the name when it has none.
// keepGoing runs once per run and answers false when the user asked to stop;
// wrote, when given, hears of every block written (its byte count).
FileRestoreResult RestoreFile(ScanSession& session, SectorAccess& disks, const FoundFile& file, RestoreTarget& target,
                              size_t keptFolder, const std::string& name, const std::string& fallbackName,
                              const std::function<bool()>& keepGoing,
                              const std::function<void(uint64_t)>& wrote = {});

// The same, straight into the folder at path.
FileRestoreResult RestoreFile(ScanSession& session, SectorAccess& disks, const FoundFile& file,
                              const std::string& folder, const std::string& name, const std::string& fallbackName,
                              const std::function<bool()>& keepGoing,
                              const std::function<void(uint64_t)>& wrote = {});

}  // namespace vantrel
