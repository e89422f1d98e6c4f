#include "cli/cli_context.h"


#include "disk/partition_discovery.h"
#include "platform/drive_map.h"

namespace vantrel::cli {
CliContext CliContext::Make(const std::vector<std::string>& driveAssignments) {
    platform::DriveMap drives;
    if (driveAssignments.empty()) {
        drives = platform::DriveMap::SystemDefault();
    } else {
        for (const auto& text : driveAssignments) {
            std::string error;
            auto assignment = platform::DriveMap::ParseAssignment(text, &error);
            if (!assignment) throw UsageError("--drive: " + error);
            drives.Assign(assignment->first, assignment->second);
        }
        for (int n : drives.Numbers()) {
            const auto* source = drives.Find(std::to_string(n));
            if (std::string problem = platform::DriveSourceProblem(*source); !problem.empty())
                throw UsageError("cannot read drive " + std::to_string(n) + " (" + source->path + "): " + problem);
        }
    }
    CliContext context{InitFolders(), LoadSettings(), {}, SectorAccess(std::move(drives)), {}};
    context.texts = LanguageFile::ForLanguage(context.folders.ProgramFolder, context.settings.Language);
    ListPartitions(context.disks, context.driveList);
    return context;
}

Selection CliContext::SelectListedPartition(int n) const {
    if (n < 1 || !driveList.Find(std::to_string(n), "Drive"))
        throw UsageError("no partition " + std::to_string(n) + " is listed; run 'vantrel-cli drives' to see the list");
    return SelectPartition(driveList, n);
}

}  // namespace vantrel::cli
