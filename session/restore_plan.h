#pragma once
// Where each file chosen for a restore goes. The results window chooses by
// ticks, vantrel-cli by folders and paths; both turn their choice into the
// same list of restore items here.
#include <cstddef>
#include <string>
#include <vector>

#include "results/result_filter.h"
#include "results/scan_results.h"
#include "restore/restore_run.h"

namespace vantrel {

// A found file: its folder in the results and its place in that folder's files.
struct ChosenFile {
    size_t Folder = 0;
    size_t File = 0;
};

enum class RestoreLayout {
    // Each file under its folders from the drive down.
    UnderTheirFolders,
    // Files that all lie in one folder straight into the restore folder;
    // files of several folders under their folders.
    FlatWhenOneFolder,
};

std::vector<RestoreItem> PlanRestore(const ScanResults& results, const std::vector<ChosenFile>& chosen,
                                     RestoreLayout layout);

// The files in the given folders ("\Documents\" or "\Documents", letter case
// aside) and the files given by folder and name, that the filter passes;
// every file the filter passes when neither is given. Says which folders and
// files named matched no found file.
struct FilesByPath {
    std::vector<ChosenFile> Chosen;
    std::vector<std::string> UnmatchedFolders, UnmatchedFiles;
};
FilesByPath ChooseFilesByPath(const ScanResults& results, const std::vector<std::string>& folders,
                              const std::vector<std::string>& files, const ResultFilter& filter);

}  // namespace vantrel
