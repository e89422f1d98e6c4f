#include <cstdio>

#include "cli/commands.h"
#include "disk/drive_list.h"

namespace vantrel::cli {

int RunDrivesCommand(CliContext& context) {
    auto entries = ReadPartitionEntries(context.driveList);
    if (entries.empty()) {
        std::fprintf(stderr, "No partitions of 5 GiB or more found on the drives.\n");
        return kExitDone;
    }
    std::printf("%-4s %-6s %-20s %10s %14s %14s\n", "#", "Drive", "Type", "Size", "Start sector", "Sectors");
    for (const auto& e : entries)
        std::printf("%-4s %-6d %-20s %6d GiB %14d %14d\n", e.section.c_str(), e.Drive, e.Type.c_str(), e.Size,
                    e.StartSector, e.SectorCount);
    return kExitDone;
}

}  // namespace vantrel::cli
