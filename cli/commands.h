#pragma once
// The commands of vantrel-cli. Each answers an exit code.
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_context.h"
#include "scan/deleted_file_scan.h"
#include "results/result_filter.h"

namespace vantrel::cli {

struct ScanArguments {
    int partition = 0;
    std::string mask = "*.*";
    std::optional<bool> showAllFiles;  // unset: the "ShowAllFiles" setting
    bool deep = false;
    bool carve = false;      // then look for files without a record
    std::string carveTypes;  // of these kinds, by commas ("jpg,pdf"); all when empty
    bool carveAllocated = false;  // in the clusters in use that no record claims too
    bool quiet = false;
    // Filters on what the scan found (see ResultFilter).
    std::string name, minSize, maxSize, since;
    bool recoverableOnly = false;
};

// The filters the arguments ask for; throws UsageError for a malformed one.
ResultFilter FilterOf(const ScanArguments& args);

struct ScanCommandArguments : ScanArguments {
    bool json = false;
};

struct RestoreArguments : ScanArguments {
    std::string to;
    std::vector<std::string> folders;  // sections to restore whole
    std::vector<std::string> files;    // section + name
    bool trustFolder = false;          // restore where the folder's place cannot be told
    bool carvePartial = false;         // restore files without a record whose check failed too
};

struct ImageArguments {
    int drive = -1;
    int partition = 0;  // 0: the whole drive
    std::string to, map;
    int retryPasses = 0;
    bool noDeletedFirst = false;
    std::vector<std::string> folders, files;  // the deleted files saved first; none given: all
    bool trustFolder = false;
    bool quiet = false;
};

int RunDrivesCommand(CliContext& context);
int RunImageCommand(CliContext& context, const ImageArguments& args);
void ReportDrivesNeedingRights(const CliContext& context);
int RunScanCommand(CliContext& context, const ScanCommandArguments& args);
int RunRestoreCommand(CliContext& context, const RestoreArguments& args);

// The scan shared by "scan" and "restore"; what it finds is the session's.
// Throws UsageError for an unknown partition or a malformed mask.
ScanOutcome ScanPartition(CliContext& context, const ScanArguments& args);

}  // namespace vantrel::cli
