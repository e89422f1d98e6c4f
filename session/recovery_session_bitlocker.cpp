// The BitLocker half of the session: what a listed BitLocker partition's
// metadata says, and the unlocking of its clear volume.
#include "bitlocker/bitlocker_reading.h"
#include "bitlocker/recovery_password.h"
#include "session/recovery_session.h"

namespace vantrel {

std::string RecoverySession::BitLockerFacts(size_t n) {
    const PartitionEntry* entry = Listed(n);
    if (!entry || entry->Type != kBitLockerType) return {};
    return bitlocker::BitLockerSummary(disks_, std::to_string(entry->Drive), entry->StartSector,
                                       entry->Sectors * entry->BytesPerSector);
}

bool RecoverySession::BitLockerSuspended(size_t n) {
    const PartitionEntry* entry = Listed(n);
    return entry && entry->Type == kBitLockerType &&
           bitlocker::BitLockerProtectionSuspended(disks_, std::to_string(entry->Drive), entry->StartSector);
}

UnlockOutcome RecoverySession::UnlockBitLocker(size_t n, bitlocker::BitLockerKey key,
                                               const std::function<bool(int)>& progress) {
    UnlockOutcome outcome;
    const PartitionEntry* listed = Listed(n);
    if (!listed || listed->Type != kBitLockerType) {
        outcome.Failure = "partition " + std::to_string(n) + " is no BitLocker partition";
        return outcome;
    }
    const PartitionEntry entry = *listed;  // the list changes once the volume is added
    const std::string drive = std::to_string(entry.Drive);
    outcome.Suspended = bitlocker::BitLockerProtectionSuspended(disks_, drive, entry.StartSector);
    if (key.How == bitlocker::BitLockerKey::Kind::RecoveryPassword) {
        std::optional<platform::SecretText> checked = bitlocker::CheckRecoveryPassword(key.Secret.View(), &outcome.Failure);
        if (!checked) return outcome;
        key.Secret = std::move(*checked);
    }
    const std::string path = disks_.DrivePath(drive);
    const uint64_t sector = disks_.SectorSize(drive);
    std::shared_ptr<platform::UnlockedVolume> volume;
    if (path.empty())
        outcome.Failure = "it is not a file or device of its own";
    else
        volume = bitlocker::UnlockBitLockerVolume(path, entry.StartSector * sector, entry.Sectors * sector, key,
                                                  &outcome.Failure, progress);
    if (!volume) {
        outcome.Metadata = bitlocker::ReadBitLockerMetadata(disks_, drive, entry.StartSector);
        return outcome;
    }
    outcome.Failure.clear();
    outcome.Unlocked = true;
    outcome.Note = volume->Note();
    outcome.Drive = disks_.AddUnlocked(path + " (BitLocker partition " + std::to_string(n) + ", unlocked)", volume, path,
                                       entry.StartSector * sector);
    unlocked_[{entry.Drive, entry.StartSector}] = outcome.Drive;
    return outcome;
}

size_t RecoverySession::UnlockedVolumeOf(size_t n) const {
    const PartitionEntry* entry = Listed(n);
    if (!entry || entry->Type != kBitLockerType) return 0;
    const auto clear = unlocked_.find({entry->Drive, entry->StartSector});
    return clear == unlocked_.end() ? 0 : FirstPartitionOn(clear->second);
}

bool RecoverySession::BitLockerUnlocked(size_t n) const {
    const PartitionEntry* entry = Listed(n);
    return entry && entry->Type == kBitLockerType && unlocked_.count({entry->Drive, entry->StartSector}) > 0;
}

size_t RecoverySession::BitLockerPartitionOf(size_t n) const {
    const PartitionEntry* entry = Listed(n);
    return entry ? BitLockerPartitionUnlockedAs(entry->Drive) : 0;
}

size_t RecoverySession::BitLockerPartitionUnlockedAs(int clearDrive) const {
    for (const auto& [place, drive] : unlocked_) {
        if (drive != clearDrive) continue;
        for (size_t m = 1; m <= partitions_.size(); ++m)
            if (partitions_[m - 1].Drive == place.first && partitions_[m - 1].StartSector == place.second &&
                partitions_[m - 1].Type == kBitLockerType)
                return m;
    }
    return 0;
}

}  // namespace vantrel
