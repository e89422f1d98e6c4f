#pragma once
// Where a restore writes: the folder the user chose, held open, and below it
// the folders of the found folders whose paths are kept, each made by the
// restore and entered without following any link (see OutputFolder). Every
// file and folder gets a name that nothing on the target holds yet (see
// FolderNamePlan): nothing is ever written over, and two found folders of one
// name stay two folders ("New folder", "New folder (2)").
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "results/scan_results.h"
#include "platform/output_folder.h"
#include "restore/restore_names.h"

namespace vantrel {

// A found folder restored under another name than its own.
struct FolderRename {
    size_t Found = ScanResults::kNoFolder;
    std::string WrittenPath;
    unsigned Reasons = 0;  // RenameReason flags
};

struct NewFile {
    std::unique_ptr<platform::OutputFile> File;  // nullptr when nothing could be made
    std::string Path;
    unsigned Reasons = 0;          // why its name is not the found name (RenameReason flags)
    bool FolderFailed = false;     // its folder could not be made
    std::string Error;
};

class RestoreTarget {
public:
    // The chosen folder (made when missing); nullptr with the reason in *error.
    static std::unique_ptr<RestoreTarget> Open(const std::string& folder, std::string* error);

    // A new file for name (fallback when the name is empty) in the folder of
    // found folder keptFolder, its path from the drive down kept; straight in
    // the chosen folder for ScanResults::kNoFolder.
    NewFile CreateFile(const ScanResults& results, size_t keptFolder, const std::string& name,
                       const std::string& fallback);

    // The folders renamed since the last call.
    std::vector<FolderRename> TakeFolderRenames();

    const std::string& Path() const { return root_->Path(); }

private:
    explicit RestoreTarget(std::unique_ptr<platform::OutputFolder> root);
    platform::OutputFolder* FolderFor(const ScanResults& results, size_t keptFolder, std::string* error);
    FolderNamePlan& PlanOf(size_t found, const platform::OutputFolder& folder);

    std::unique_ptr<platform::OutputFolder> root_;
    // The folders open now: the path to the last file's folder (only that
    // path's handles are held, whatever the number of folders restored).
    std::vector<std::pair<size_t, std::unique_ptr<platform::OutputFolder>>> open_;
    std::map<size_t, std::string> folderNames_;   // found folder: the name it was made under
    std::map<size_t, FolderNamePlan> plans_;      // found folder (kNoFolder: the chosen one): its names
    std::vector<FolderRename> renames_;
};

}  // namespace vantrel
