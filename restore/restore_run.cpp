#include "restore/restore_run.h"

#include "platform/paths.h"
#include "restore/restore_names.h"

namespace vantrel {

bool IsDamaged(const FoundFile& file, const FileRestoreResult& result) {
    const bool overwritten = file.RecoverablePercent != kUnknownRecoverable && file.RecoverablePercent < 100;
    return result.UnreadableRuns > 0 || result.Incomplete || result.ReadAsZeros || overwritten;
}

RestoreTally RestoreFiles(ScanSession& session, SectorAccess& disks, const std::vector<RestoreItem>& items,
                          RestoreProgress& progress) {
    RestoreTally tally;
    for (size_t k = 0; k < items.size(); ++k) {
        if (!progress.KeepGoing()) {
            tally.Stopped = true;
            break;
        }
        const RestoreItem& item = items[k];
        progress.FileStarted(k + 1, items.size());
        FileRestoreResult result;
        if (!item.File) {
            result.Status = RestoreStatus::NoRecord;
        } else if (!platform::FolderExists(item.Folder) && !platform::CreateFolders(item.Folder)) {
            result.Status = RestoreStatus::CannotCreateFolder;
            result.Error = "cannot create folder " + item.Folder;
        } else {
            result = RestoreFile(session, disks, *item.File, item.Folder, item.File->Name,
                                 FallbackFileName(item.Row), [&progress] { return progress.KeepGoing(); },
                                 [&progress](uint64_t bytes) { progress.BytesWritten(bytes); });
        }
        progress.FileEnded(item, result);
        switch (result.Status) {
            case RestoreStatus::Restored:
                ++tally.Restored;
                if (IsDamaged(*item.File, result)) ++tally.Damaged;
                break;
            case RestoreStatus::NoRecord: ++tally.Skipped; break;
            case RestoreStatus::CannotCreateFolder:
            case RestoreStatus::CannotCreate: ++tally.NotRestored; break;
            case RestoreStatus::WriteFailed:
                tally.WriteFailed = true;
                tally.Failure = result;
                return tally;
        }
        if (result.Stopped) {
            tally.Stopped = true;
            break;
        }
    }
    return tally;
}

}  // namespace vantrel
