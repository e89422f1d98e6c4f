#pragma once
// The results' folder of each file Step 4 stores: a folder's place in the
// results (and the folders above it) is found once for all the files in it.
// A chain is cut when it grows too long, counting the file's name: the
// folder found for one file serves another only when neither full path comes
// near that length.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "scan/folder_paths.h"
#include "results/scan_results.h"

namespace vantrel {

class FileFolders {
public:
    FileFolders(const FolderTable& folders, ScanResults& results) : folders_(folders), results_(results) {}

    // A file of the volume's own, in $Extend: not listed.
    static constexpr size_t kNotListed = ScanResults::kNoFolder;

    // The results' folder for a file of this name whose record names this
    // parent (or kNotListed); a file whose name was lost goes to the lost
    // files. pump runs as BuildFolderChain runs it; nullopt when it answers
    // false.
    std::optional<size_t> FolderOf(const std::string& name, uint64_t parentReference, bool nameLost,
                                   const std::function<bool()>& pump);

private:
    struct ParentFolder {
        size_t folder;  // in the results
        size_t length;  // of its path text
    };
    const FolderTable& folders_;
    ScanResults& results_;
    std::unordered_map<uint64_t, ParentFolder> byParent_;
};

}  // namespace vantrel
