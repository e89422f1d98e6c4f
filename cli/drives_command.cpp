/*
 * Prints the partition list that the other commands take their numbers from. The table goes to
 * standard output and the remarks on drives, damage and BitLocker go to the error output, so a
 * redirected list holds the table alone. Everything is read from the context's session, which must
 * be set up before the call. A partition's number is its index in that list plus one, and the
 * session's BitLocker queries take the same number.
 */
#include <cstdio>

#include "cli/terminal.h"
#include "cli/commands.h"
#include "frontend/drive_captions.h"
#include "frontend/scan_texts.h"
#include "platform/drive_map.h"

namespace vantrel::cli {
namespace {

// Whole GiB, or MiB for a partition under 1 GiB.
std::string SizeText(const PartitionEntry& e) {
    return e.SizeGiB > 0 ? std::to_string(e.SizeGiB) + " GiB" : std::to_string(e.SizeMiB()) + " MiB";
}

}  // namespace

// Drives the system would not open for this user, said once, in words a user can act on.
void ReportDrivesNeedingRights(const CliContext& context) {
    std::string paths;
    // Drives that could not be read for another reason are passed over. Two that need rights are
    // joined as "A, B"; with none, nothing is printed.
    for (const UnreadableDrive& d : context.session->Unreadable())
        if (d.NeedsRights) paths += (paths.empty() ? "" : ", ") + d.Path;
#ifdef _WIN32
    const char* how = "run vantrel-cli in a command prompt started as administrator";
#else
    const char* how = "run vantrel-cli as root (for example with sudo)";
#endif
    if (!paths.empty()) Print(stderr, "Reading %s needs administrator rights: %s.\n", paths.c_str(), how);
}

int RunDrivesCommand(CliContext& context) {
    const auto& entries = context.session->Partitions();
    // Comes before the test for an empty list, so that a user without rights learns why no
    // partition is shown.
    ReportDrivesNeedingRights(context);
    if (entries.empty()) {
        Print(stderr, "No NTFS partitions found on the drives.\n");
        return kExitDone;
    }
    // What stands behind each drive: its image file, or its device and model.
    const SizeUnits units;
    // -1 is no drive's number, so the first entry counts as a new drive. Each drive is described
    // once as long as its partitions stand together in the list.
    int described = -1;
    for (const PartitionEntry& e : entries) {
        if (e.Drive == described) continue;
        described = e.Drive;
        const DriveDescription d = context.session->DescribeDrive(e.Drive);
        Print(stderr, "Drive %d: %s\n", e.Drive, DeviceCaption(context.texts, units, e.Drive, d).c_str());
    }
    Print(stdout, "%-4s %-6s %-20s %10s %14s %14s  %s\n", "#", "Drive", "Type", "Size", "Start sector", "Sectors", "Label");
    int lastDrive = -1;
    for (size_t n = 0; n < entries.size(); ++n) {
        const PartitionEntry& e = entries[n];
        if (e.Drive != lastDrive && e.Table == "GPT backup")
            Print(stderr, "Drive %d: its GUID partition table is damaged; the backup copy at the disk's end was read.\n",
                         e.Drive);
        lastDrive = e.Drive;
        Print(stdout, "%-4zu %-6d %-20s %10s %14llu %14llu  %s\n", n + 1, e.Drive, e.Type.c_str(), SizeText(e).c_str(),
                    static_cast<unsigned long long>(e.StartSector), static_cast<unsigned long long>(e.ListedSectorCount()),
                    e.Label.c_str());
        if (e.CutAtDiskEnd)
            Print(stderr, "Partition %zu: its table entry is damaged: it reaches past the disk's end, which is as far "
                          "as it is read.\n", n + 1);
    }
    lastDrive = -1;
    for (const PartitionEntry& e : entries) {
        if (e.Drive == lastDrive) continue;
        lastDrive = e.Drive;
        const platform::DriveSource* source = context.session->Disks().Drives().Find(std::to_string(e.Drive));
        // A drive without a source and a letter of 0 both end here without a line.
        if (const char letter = source ? platform::VolumeLetterOf(source->path) : 0)
            Print(stderr, "Drive %d is the volume %c: as Windows shows it.\n", e.Drive, letter);
    }
    for (size_t n = 0; n < entries.size(); ++n)
        if (entries[n].Type == kBitLockerType) {
            const std::string facts = context.session->BitLockerFacts(n + 1);
            if (!facts.empty()) Print(stderr, "Partition %zu: BitLocker, %s.\n", n + 1, facts.c_str());
            // 0 means that no clear volume is listed, as partition numbers start at 1.
            if (const size_t clear = context.session->UnlockedVolumeOf(n + 1)) {
                Print(stderr, "Partition %zu: unlocked: its clear volume is partition %zu, which 'scan %zu' reads too.\n",
                      n + 1, clear, n + 1);
                continue;
            }
            if (context.session->BitLockerUnlocked(n + 1)) {
                Print(stderr, "Partition %zu: unlocked; its clear volume holds no NTFS file system.\n", n + 1);
                continue;
            }
            // Only partitions still locked come this far: both unlocked cases above go on to the
            // next entry.
            Print(stderr, "Partition %zu: %s\n", n + 1, BitLockerNote(context.texts).c_str());
            // A volume whose protection is suspended was opened without a key (above).
            if (bitlocker::CanUnlockBitLocker() && !context.session->BitLockerSuspended(n + 1))
                Print(stderr, "Partition %zu: give its key to read it here: --recovery-password, --password-prompt or "
                              "--startup-key.\n", n + 1);
        }
    return kExitDone;
}

}  // namespace vantrel::cli
