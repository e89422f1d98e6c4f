#include "cli/cli_context.h"


#include "cli/terminal.h"
#include "frontend/scan_texts.h"
#include "bitlocker/bitlocker_reading.h"
#include "disk/partition_discovery.h"
#include "ntfs/lost_volume_search.h"
#include "platform/drive_map.h"

namespace vantrel::cli {
namespace {

// Unlocks every BitLocker partition of the survey with the key (without a
// key, those whose protection is suspended) and adds each clear volume as a
// drive; answers the drives added. Says on stderr which partition could not
// be opened, and why.
std::vector<int> UnlockBitLockerPartitions(SectorAccess& disks, const std::vector<PartitionEntry>& partitions,
                                           const bitlocker::BitLockerKey& key, std::string* lastError) {
    std::vector<int> added;
    std::vector<std::string> failures;
    for (size_t n = 0; n < partitions.size(); ++n) {
        const PartitionEntry& e = partitions[n];
        if (e.Type != kBitLockerType) continue;
        if (key.How == bitlocker::BitLockerKey::Kind::None &&
            !bitlocker::BitLockerProtectionSuspended(disks, std::to_string(e.Drive), e.StartSector))
            continue;
        const std::string drive = std::to_string(e.Drive);
        const std::string path = disks.DrivePath(drive);
        const uint64_t sector = disks.SectorSize(drive);
        std::string why;
        std::shared_ptr<platform::UnlockedVolume> volume =
            path.empty() ? nullptr : bitlocker::UnlockBitLockerVolume(path, e.StartSector * sector, e.Sectors * sector, key, &why);
        if (!volume) {
            const std::optional<bitlocker::BitLockerMetadata> metadata =
                bitlocker::ReadBitLockerMetadata(disks, drive, e.StartSector);
            std::string failure = "partition " + std::to_string(n + 1) + " (BitLocker) cannot be unlocked: " +
                                  (why.empty() ? std::string("it is not a file or device of its own") : why) +
                                  (metadata ? " (" + bitlocker::MetadataSummary(*metadata) + ")" : std::string());
            if (metadata && metadata->HasProtectorNeedingItsComputer())
                failure += "; a TPM or a smart card cannot open it away from its computer: give its recovery password";
            failures.push_back(std::move(failure));
            continue;
        }
        const int number = disks.AddUnlocked(path + " (BitLocker partition " + std::to_string(n + 1) + ", unlocked)", volume,
                                           path, e.StartSector * sector);
        const std::string note = volume->Note();
        Print(stderr, "Partition %zu (BitLocker) unlocked: its volume is drive %d%s.\n", n + 1, number,
              note.empty() ? "" : ("; " + note).c_str());
        added.push_back(number);
    }
    // Each failure is said once: when nothing opened, the last one is the caller's to say.
    for (size_t i = 0; i < failures.size(); ++i)
        if (!added.empty() || i + 1 < failures.size()) Print(stderr, "%s\n", failures[i].c_str());
    if (!failures.empty()) *lastError = failures.back();
    return added;
}

}  // namespace

CliContext CliContext::Make(const std::vector<std::string>& driveAssignments, bool searchWholeDisks,
                            const bitlocker::BitLockerKey* key) {
    platform::DriveMap drives;
    if (driveAssignments.empty()) {
        drives = platform::DriveMap::SystemDefault();
    } else {
        std::string error;
        std::optional<platform::DriveMap> given = platform::DriveMap::FromAssignments(driveAssignments, &error);
        if (!given) throw UsageError(error);
        drives = std::move(*given);
    }
    CliContext context{InitFolders(), LoadSettings(), {}, SectorAccess(std::move(drives)), {}, {}};
    context.texts = LanguageFile::ForLanguage(context.folders.ResourceFolder, context.settings.Language);
    DriveSurvey survey = SurveyDrives(context.disks);
    const bitlocker::BitLockerKey none;
    if (!key && bitlocker::CanUnlockBitLocker()) {
        // Volumes whose protection is suspended need no key.
        std::string failure;
        if (!UnlockBitLockerPartitions(context.disks, survey.Partitions, none, &failure).empty())
            survey = SurveyDrives(context.disks);
        else if (!failure.empty())
            Print(stderr, "%s\n", failure.c_str());
    }
    if (key) {
        if (!bitlocker::CanUnlockBitLocker()) {
            std::string why;
            bitlocker::UnlockBitLockerVolume({}, 0, 0, *key, &why);
            throw UsageError("BitLocker: " + why);
        }
        std::string lastError = "no BitLocker partition is listed on the drives";
        const std::vector<int> added = UnlockBitLockerPartitions(context.disks, survey.Partitions, *key, &lastError);
        if (added.empty()) throw UsageError(lastError);
        survey = SurveyDrives(context.disks);  // the clear volumes too
        for (int drive : added) {
            bool listed = false;
            for (const PartitionEntry& e : survey.Partitions) listed = listed || e.Drive == drive;
            if (!listed)
                Print(stderr, "Drive %d: the unlocked volume is not NTFS (BitLocker To Go keeps FAT or exFAT inside).\n",
                      drive);
        }
    }
    TerminalSearchProgress progress;
    AddLostVolumes(context.disks, survey, searchWholeDisks, std::ref(progress));
    progress.End();
    context.partitions = std::move(survey.Partitions);
    context.unreadable = std::move(survey.Unreadable);
    return context;
}

SelectedPartition CliContext::SelectListedPartition(int n) const {
    if (n < 1 || static_cast<size_t>(n) > partitions.size())
        throw UsageError("no partition " + std::to_string(n) + " is listed; run 'vantrel-cli drives' to see the list");
    const PartitionEntry& entry = partitions[static_cast<size_t>(n) - 1];
    if (entry.Type == kBitLockerType)
        throw UsageError("partition " + std::to_string(n) + " is " + BitLockerNote(texts));
    return entry.Selection();
}

}  // namespace vantrel::cli
