#include "session/recovery_session.h"

#include "partitions/boot_sector_check.h"
#include "partitions/ntfs_volume.h"

namespace vantrel {

void RecoverySession::ReadDriveTables() {
    survey_ = SurveyDrives(disks_);
    partitions_ = survey_.Partitions;
}

void RecoverySession::AddLostVolumes(bool wholeDisks, const SearchProgress& progress) {
    DriveSurvey listed = survey_;
    vantrel::AddLostVolumes(disks_, listed, wholeDisks, progress);
    partitions_ = std::move(listed.Partitions);
}

size_t RecoverySession::FirstPartitionOn(int drive) const {
    for (size_t n = 0; n < partitions_.size(); ++n)
        if (partitions_[n].Drive == drive) return n + 1;
    return 0;
}

bool RecoverySession::DrivesNeedRights() const {
    for (const UnreadableDrive& d : survey_.Unreadable)
        if (d.NeedsRights) return true;
    return false;
}

PreparedScan RecoverySession::PrepareScan(const ScanRequest& request, UserPrompt& prompt, const LanguageFile& texts) {
    PreparedScan scan;
    const PartitionEntry* entry = Listed(request.Partition);
    if (!entry) {
        scan.Refusal = ScanRefusal::NoSuchPartition;
        return scan;
    }
    if (entry->Type == kBitLockerType) {
        scan.Refusal = ScanRefusal::LockedBitLocker;
        return scan;
    }
    scan.Mask = util::NameFilter::FromUserText(request.Mask);
    if (!scan.Mask.Valid()) {
        scan.Refusal = ScanRefusal::BadMask;
        return scan;
    }
    scan.Partition = entry->Selection();
    scan.Options.FileMask = scan.Mask.Text();
    scan.Options.ShowAllFiles = request.ShowAllFiles;
    scan.Options.Deep = request.Deep;
    scan.Options.KeepUnclaimed = request.Carve;
    scan.Options.UnclaimedTakesAllocated = request.Carve && request.CarveAllocated;
    scan.Carve = request.Carve;
    scan.CarveKinds = request.CarveKinds;
    const BootSectorCheck boot = CheckBootSector(disks_, scan.Partition);
    scan.Repair = OfferBootSectorRepair(disks_, scan.Partition, boot, prompt, texts);
    scan.Volume = OpenNtfsVolume(scan.Partition, boot.Volume);
    return scan;
}

ScanOutcome RecoverySession::RunScan(const PreparedScan& scan, ScanEvents& events) {
    DeletedFileScan run(disks_, events);
    ScanOutcome outcome = run.Run(scan.Volume, scan.Options, found_);
    if (scan.Carve && !outcome.Stopped && !outcome.MaskRejected) CarveFiles(scan, events, outcome);
    return outcome;
}

DestinationCheck RecoverySession::CheckRestoreFolder(const std::string& folder, size_t n) const {
    const PartitionEntry* entry = Listed(n);
    return CheckRestoreDestination(disks_, entry ? entry->Selection() : found_.ScannedPartition, folder);
}

RestoreTally RecoverySession::Restore(const RestoreRequest& request, const std::vector<RestoreItem>& items,
                                      RestoreProgress& progress) {
    return RestoreFiles(found_, disks_, request, items, progress);
}

}  // namespace vantrel
