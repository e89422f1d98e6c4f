#include "cli/cli_context.h"

#include "cli/terminal.h"
#include "frontend/scan_texts.h"
#include "platform/drive_map.h"
#include "platform/paths.h"

namespace vantrel::cli {
namespace {

// What stands in the way of unlocking partition n, in one line.
std::string UnlockFailureText(size_t n, const UnlockOutcome& outcome) {
    std::string text = "partition " + std::to_string(n) + " (BitLocker) cannot be unlocked: " + outcome.Failure;
    // The metadata is optional in the outcome; without it the text ends with the failure alone.
    if (outcome.Metadata) {
        text += " (" + bitlocker::MetadataSummary(*outcome.Metadata) + ")";
        if (outcome.Metadata->HasProtectorNeedingItsComputer())
            text += "; a TPM or a smart card cannot open it away from its computer: give its recovery password";
    }
    return text;
}

// Unlocks every BitLocker partition the drives' tables list with the key
// (without a key, those whose protection is suspended) and adds each clear
// volume as a drive; answers the drives added. Says on stderr which partition
// could not be opened, and why.
std::vector<int> UnlockBitLockerPartitions(RecoverySession& session, const bitlocker::BitLockerKey& key,
                                           std::string* lastError) {
    std::vector<int> added;
    std::vector<std::string> failures;
    // The count is taken before anything is unlocked, so the loop covers just the partitions
    // listed on entry. Their numbers start at 1, hence the n - 1 below.
    const size_t listed = session.Partitions().size();
    for (size_t n = 1; n <= listed; ++n) {
        if (session.Partitions()[n - 1].Type != kBitLockerType) continue;
        // Without a key a partition still protected is passed over silently: it is not a failure,
        // and nothing is said of it.
        if (key.How == bitlocker::BitLockerKey::Kind::None && !session.BitLockerSuspended(n)) continue;
        const UnlockOutcome outcome = session.UnlockBitLocker(n, key);
        if (!outcome.Unlocked) {
            failures.push_back(UnlockFailureText(n, outcome));
            continue;
        }
        Print(stderr, "Partition %zu (BitLocker) unlocked: its volume is drive %d%s.\n", n, outcome.Drive,
              outcome.Note.empty() ? "" : ("; " + outcome.Note).c_str());
        added.push_back(outcome.Drive);
    }
    // Each failure is said once: when nothing opened, the last one is the caller's to say.
    for (size_t i = 0; i < failures.size(); ++i)
        if (!added.empty() || i + 1 < failures.size()) Print(stderr, "%s\n", failures[i].c_str());
    // With failures A and B and nothing added, A is printed and B goes to the caller; with one
    // volume added both are printed. Without a failure lastError keeps the text the caller put
    // there.
    if (!failures.empty()) *lastError = failures.back();
    return added;
}

}  // namespace

CliContext CliContext::Make(const std::vector<std::string>& driveAssignments, bool searchWholeDisks,
                            const bitlocker::BitLockerKey* key, const std::vector<std::string>& mapAssignments) {
    platform::DriveMap drives;
    if (driveAssignments.empty()) {
        drives = platform::DriveMap::SystemDefault();
    } else {
        std::string error;
        std::optional<platform::DriveMap> given = platform::DriveMap::FromAssignments(driveAssignments, &error);
        if (!given) throw UsageError(error);
        drives = std::move(*given);
    }
    CliContext context{InitFolders(), LoadSettings(), {}, std::make_unique<RecoverySession>(std::move(drives))};
    context.texts = LanguageFile::ForLanguage(context.folders.ResourceFolder, context.settings.Language);
    RecoverySession& session = *context.session;
    std::map<int, std::string> maps;
    for (const std::string& text : mapAssignments) {
        std::string error;
        const auto assignment = platform::DriveMap::ParseAssignment(text, &error);
        if (!assignment) throw UsageError("--map: " + error);
        maps[assignment->first] = assignment->second;
    }
    for (const RescueMapReading& reading : session.ReadRescueMaps(maps)) {
        const std::string what = "Drive " + std::to_string(reading.Drive) + ": rescue map " + reading.Path;
        if (!reading.Error.empty() && reading.Given) throw UsageError(what + " cannot be used: " + reading.Error);
        if (!reading.Error.empty())
            Print(stderr, "%s is not used: %s.\n", what.c_str(), reading.Error.c_str());
        else
            Print(stderr, "%s: %llu byte(s) never rescued; they read as unreadable.\n", what.c_str(),
                  static_cast<unsigned long long>(reading.UnrescuedBytes));
    }
    session.ReadDriveTables();
    if (!key && bitlocker::CanUnlockBitLocker()) {
        // Volumes whose protection is suspended need no key.
        std::string failure;
        if (!UnlockBitLockerPartitions(session, bitlocker::BitLockerKey{}, &failure).empty())
            session.ReadDriveTables();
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
        const std::vector<int> added = UnlockBitLockerPartitions(session, *key, &lastError);
        if (added.empty()) throw UsageError(lastError);
        session.ReadDriveTables();  // the clear volumes too
        for (int drive : added)
            if (session.FirstPartitionOn(drive) == 0)
                Print(stderr, "Drive %d: the unlocked volume holds no NTFS file system.\n", drive);
    }
    // The volumes a search found before, where they still are; a search now adds to them.
    const std::string remembered = platform::JoinPath(context.folders.WritableFolder, kFoundVolumesFileName);
    session.RecallFoundVolumes(ReadRememberedVolumes(remembered));
    TerminalSearchProgress progress;
    const size_t found = session.AddLostVolumes(searchWholeDisks, std::ref(progress));
    progress.End();
    if (searchWholeDisks) {
        Print(stderr, "%zu lost volume(s) found.\n", found);
        if (found > 0 && !WriteRememberedVolumes(remembered, session.FoundVolumes()))
            Print(stderr, "The volumes found could not be kept for the next run in %s.\n", remembered.c_str());
    }
    return context;
}

size_t CliContext::ScannablePartition(int n) const {
    const PartitionEntry* entry = n >= 1 ? session->Listed(static_cast<size_t>(n)) : nullptr;
    if (!entry)
        throw UsageError("no partition " + std::to_string(n) + " is listed; run 'vantrel-cli drives' to see the list");
    // Unlocked, a BitLocker partition is scanned through its clear volume.
    if (entry->Type == kBitLockerType && session->UnlockedVolumeOf(static_cast<size_t>(n)) == 0)
        throw UsageError(session->BitLockerUnlocked(static_cast<size_t>(n))
                             ? "partition " + std::to_string(n) + " is unlocked, and its clear volume holds no NTFS file system"
                             : "partition " + std::to_string(n) + " is " + BitLockerNote(texts));
    return static_cast<size_t>(n);
}

}  // namespace vantrel::cli
