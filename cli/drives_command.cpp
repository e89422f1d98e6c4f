#include <cstdio>

#include "cli/commands.h"
#include "disk/drive_list.h"

namespace vantrel::cli {

int RunDrivesCommand(CliContext& context) {
    const auto& entries = context.partitions;
    if (entries.empty()) {
        std::fprintf(stderr, "No partitions of 5 GiB or more found on the drives.\n");
        return kExitDone;
    }
    std::printf("%-4s %-6s %-20s %10s %14s %14s\n", "#", "Drive", "Type", "Size", "Start sector", "Sectors");
    for (size_t n = 0; n < entries.size(); ++n) {
        const PartitionEntry& e = entries[n];
        std::printf("%-4zu %-6d %-20s %6llu GiB %14llu %14llu\n", n + 1, e.Drive, e.Type.c_str(),
                    static_cast<unsigned long long>(e.SizeGiB), static_cast<unsigned long long>(e.StartSector),
                    static_cast<unsigned long long>(e.SectorCount));
    }
    return kExitDone;
}

}  // namespace vantrel::cli
