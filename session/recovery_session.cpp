#include "session/recovery_session.h"

#include <algorithm>

#include "partitions/boot_sector_check.h"
#include "partitions/ntfs_volume.h"
#include "partitions/volume_label.h"
#include "platform/device_model.h"

namespace vantrel {

namespace {

bool SamePlace(const PartitionEntry& a, const PartitionEntry& b) {
    return a.Drive == b.Drive && a.StartSector == b.StartSector && (a.Type == kFoundVolumeType) == (b.Type == kFoundVolumeType);
}

}  // namespace

void RecoverySession::ReadDriveTables() {
    survey_ = SurveyDrives(disks_);
    ReadVolumeLabels(disks_, survey_.Partitions);
    Relist();
}

void RecoverySession::Relist() {
    // What is listed now: the tables' partitions, and the volumes found that no table lists.
    std::vector<PartitionEntry> now = survey_.Partitions;
    for (const PartitionEntry& v : lost_)
        if (std::none_of(survey_.Partitions.begin(), survey_.Partitions.end(),
                         [&](const PartitionEntry& p) { return p.Drive == v.Drive && p.StartSector == v.StartSector; }))
            now.push_back(v);
    // Each keeps the number it had; those new to the list come after.
    std::vector<PartitionEntry> numbered;
    std::vector<bool> taken(now.size(), false);
    for (const PartitionEntry& before : partitions_)
        for (size_t i = 0; i < now.size(); ++i)
            if (!taken[i] && SamePlace(before, now[i])) {
                numbered.push_back(now[i]);
                taken[i] = true;
                break;
            }
    for (size_t i = 0; i < now.size(); ++i)
        if (!taken[i]) numbered.push_back(now[i]);
    partitions_ = std::move(numbered);
}

size_t RecoverySession::AddLostVolumes(bool wholeDisks, const SearchProgress& progress) {
    DriveSurvey listed = survey_;
    vantrel::AddLostVolumes(disks_, listed, wholeDisks, progress);
    size_t added = 0;
    for (size_t i = survey_.Partitions.size(); i < listed.Partitions.size(); ++i) {
        const PartitionEntry& v = listed.Partitions[i];
        if (std::any_of(lost_.begin(), lost_.end(), [&](const PartitionEntry& l) { return SamePlace(l, v); })) continue;
        lost_.push_back(v);
        ++added;
    }
    ReadVolumeLabels(disks_, lost_);
    Relist();
    return added;
}

DriveDescription RecoverySession::DescribeDrive(int drive) {
    DriveDescription d;
    const std::string text = std::to_string(drive);
    d.Bytes = disks_.ByteCount(text);
    const platform::DriveSource* source = disks_.Drives().Find(text);
    if (!source) return d;
    d.Path = source->path;
    if (source->unlocked) {
        d.What = DriveDescription::Kind::Unlocked;
        d.Path = source->lyingIn;
        d.UnlockedFrom = BitLockerPartitionUnlockedAs(drive);
    } else if (source->path.empty()) {
        d.What = DriveDescription::Kind::Memory;
    } else if ((d.Letter = platform::VolumeLetterOf(source->path)) != 0) {
        d.What = DriveDescription::Kind::Volume;
    } else if (platform::IsImageFile(source->path)) {
        d.What = DriveDescription::Kind::ImageFile;
    } else {
        d.Model = platform::DeviceModel(source->path);
    }
    return d;
}

std::vector<RememberedVolume> RecoverySession::FoundVolumes() const {
    std::vector<RememberedVolume> out;
    for (const PartitionEntry& v : lost_) {
        const std::string path = disks_.DrivePath(std::to_string(v.Drive));
        if (!path.empty()) out.push_back(RememberedVolume{path, v.StartSector, v.Sectors});
    }
    return out;
}

void RecoverySession::RecallFoundVolumes(const std::vector<RememberedVolume>& volumes) {
    for (const int drive : disks_.Drives().Numbers()) {
        const std::string path = disks_.DrivePath(std::to_string(drive));
        std::vector<std::pair<uint64_t, uint64_t>> places;
        for (const RememberedVolume& v : volumes)
            if (!path.empty() && v.DrivePath == path) places.emplace_back(v.StartSector, v.Sectors);
        if (places.empty()) continue;
        for (const PartitionEntry& v : RecheckLostVolumes(disks_, drive, survey_.Partitions, places))
            if (std::none_of(lost_.begin(), lost_.end(), [&](const PartitionEntry& l) { return SamePlace(l, v); }))
                lost_.push_back(v);
    }
    ReadVolumeLabels(disks_, lost_);
    Relist();
}

size_t RecoverySession::FirstPartitionOn(int drive) const {
    // Index n is list number n + 1, which leaves 0 free to mean none.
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
        // Unlocked, it is scanned through its clear volume.
        const size_t clear = UnlockedVolumeOf(request.Partition);
        if (clear == 0) {
            scan.Refusal = BitLockerUnlocked(request.Partition) ? ScanRefusal::UnlockedNotNtfs : ScanRefusal::LockedBitLocker;
            return scan;
        }
        entry = Listed(clear);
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
    // Carving follows only a scan that ran unstopped with an accepted mask, once found_ is filled.
    if (scan.Carve && !outcome.Stopped && !outcome.MaskRejected) CarveFiles(scan, events, outcome);
    return outcome;
}

DestinationCheck RecoverySession::CheckRestoreFolder(const std::string& folder, size_t n) const {
    const PartitionEntry* entry = Listed(n);
    // A number that is not listed, 0 included, gives null here and so selects the partition
    // scanned last.
    return CheckRestoreDestination(disks_, entry ? entry->Selection() : found_.ScannedPartition, folder);
}

RestoreTally RecoverySession::Restore(const RestoreRequest& request, const std::vector<RestoreItem>& items,
                                      RestoreProgress& progress) {
    return RestoreFiles(found_, disks_, request, items, progress);
}

}  // namespace vantrel
