/*
 * Runs the chosen files through RestoreFile one at a time and adds up the outcomes. The
 * destination check and the opening of the target come before the first file, and a refusal at
 * either point counts every chosen item as left. One target then serves the whole run. A stop
 * request or a failed write ends the loop early, with the remaining items counted in Left.
 */
#include "restore/restore_run.h"

#include "restore/restore_names.h"

namespace vantrel {

bool IsDamaged(const FoundFile& file, const FileRestoreResult& result, const ClusterContest* contest) {
    // An unknown percentage is not taken as a sign of damage; only a known value below 100 is.
    const bool overwritten = file.RecoverablePercent != kUnknownRecoverable && file.RecoverablePercent < 100;
    return result.UnreadableRuns > 0 || result.Incomplete || result.ReadAsZeros || result.Stopped || overwritten ||
           (contest && contest->Contested());
}

RestoreTally RestoreFiles(ScanSession& session, SectorAccess& disks, const RestoreRequest& request,
                          const std::vector<RestoreItem>& items, RestoreProgress& progress) {
    RestoreTally tally;
    tally.Chosen = static_cast<int>(items.size());
    tally.Destination = CheckRestoreDestination(disks, session.ScannedPartition, request.Folder);
    const DestinationVerdict verdict = tally.Destination.Verdict;
    // TrustFolder lifts only an Unknown verdict; OnSource is refused whatever the request says.
    if (verdict == DestinationVerdict::OnSource || (verdict == DestinationVerdict::Unknown && !request.TrustFolder)) {
        tally.Refused = true;
        tally.RefusedReason = tally.Destination.Reason;
        tally.Left = tally.Chosen;
        return tally;
    }
    std::string error;
    std::unique_ptr<RestoreTarget> target = RestoreTarget::Open(request.Folder, &error);
    if (!target) {
        tally.Refused = true;
        tally.RefusedReason = "the restore folder " + request.Folder + " cannot be made or opened: " + error;
        tally.Left = tally.Chosen;
        return tally;
    }
    for (size_t k = 0; k < items.size(); ++k) {
        if (!progress.KeepGoing()) {
            tally.Stopped = true;
            tally.Left = static_cast<int>(items.size() - k);
            break;
        }
        const RestoreItem& item = items[k];
        progress.FileStarted(k + 1, items.size());
        FileRestoreResult result;
        // An item without a file keeps the default result, whose status NoRecord counts it as
        // skipped. The Restored case below can therefore dereference File without a check.
        if (item.File)
            result = RestoreFile(session, disks, *item.File, *target, item.KeptFolder, item.File->Name,
                                 FallbackFileName(item.Row), [&progress] { return progress.KeepGoing(); },
                                 [&progress](uint64_t bytes) { progress.BytesWritten(bytes); });
        // Collected after each item whatever its status, and reported before FileEnded, so a
        // folder's new name is known before the outcome of the file that led to it.
        for (const FolderRename& rename : target->TakeFolderRenames()) {
            ++tally.RenamedFolders;
            progress.FolderRenamed(session.Results.PathOf(rename.Found), rename);
        }
        progress.FileEnded(item, result);
        switch (result.Status) {
            case RestoreStatus::Restored:
                ++tally.Restored;
                if (IsDamaged(*item.File, result, session.Results.ContestOf(*item.File))) ++tally.Damaged;
                if (result.Renamed()) ++tally.Renamed;
                break;
            case RestoreStatus::NoRecord: ++tally.Skipped; break;
            case RestoreStatus::CannotCreateFolder:
            case RestoreStatus::CannotCreate: ++tally.NotRestored; break;
            case RestoreStatus::WriteFailed:
                tally.WriteFailed = true;
                tally.Failure = result;
                // The failed item counts as left, not in NotRestored: with 10 items and a failure
                // at k = 3, Left is 7.
                tally.Left = static_cast<int>(items.size() - k);  // this one and those after it
                return tally;
        }
        // The file that was cut short is already tallied as restored and damaged, so Left holds
        // only those after it: with 10 items and k = 3, that is 6.
        if (result.Stopped) {
            tally.Stopped = true;
            tally.Left = static_cast<int>(items.size() - k - 1);
            break;
        }
    }
    return tally;
}

}  // namespace vantrel
