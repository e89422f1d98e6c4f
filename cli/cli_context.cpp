#include "cli/cli_context.h"

#include "cli/terminal.h"
#include "frontend/scan_texts.h"
#include "disk/partition_discovery.h"
#include "ntfs/lost_volume_search.h"
#include "platform/drive_map.h"

namespace vantrel::cli {
CliContext CliContext::Make(const std::vector<std::string>& driveAssignments, bool searchWholeDisks) {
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
    context.texts = LanguageFile::ForLanguage(context.folders.ProgramFolder, context.settings.Language);
    DriveSurvey survey = SurveyDrives(context.disks);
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
