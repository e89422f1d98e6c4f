#include "cli/cli_context.h"

#include <filesystem>
#include <fstream>

#include "disk/partition_discovery.h"
#include "platform/drive_map.h"

namespace vantrel::cli {
namespace {

// Why a path given with --drive cannot serve as a disk, in a few words.
std::string UnreadableReason(const std::string& path) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return "no such file or device";
    if (std::filesystem::is_directory(status)) return "it is a folder, not a disk image or device";
    std::ifstream probe(path, std::ios::binary);
    if (!probe) return "permission denied";
    return "not a disk image or block device";
}

}  // namespace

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
            if (!platform::OpenDriveSource(*source, platform::DeviceAccess::ReadOnly))
                throw UsageError("cannot read drive " + std::to_string(n) + " (" + source->path +
                                 "): " + UnreadableReason(source->path));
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
