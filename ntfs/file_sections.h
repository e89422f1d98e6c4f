#pragma once
// The results' section of each file Step 4 stores: the section is made (and
// its folders added to the results tree) for the first file of a folder, and
// each folder's path is built once for all the files in it. A path is cut when
// it grows too long, counting the file's name: the section found for one file
// serves another only when neither full path comes near that length.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "ntfs/folder_paths.h"
#include "ntfs/scan_results.h"

namespace vantrel {

class FileSections {
public:
    FileSections(const FolderTable& folders, FolderTree& tree, ScanResults& results, std::string drive,
                 std::string lostFolder)
        : folders_(folders), tree_(tree), results_(results), drive_(std::move(drive)),
          lostFolder_(std::move(lostFolder)) {}

    // The section number in the results for a file of this name whose record
    // names this parent; a file whose name was lost goes to the lost files.
    // pump runs as BuildSectionName runs it; nullopt when it answers false.
    std::optional<size_t> SectionOf(const std::string& name, uint64_t parentReference, bool nameLost,
                                     const std::function<bool()>& pump);

private:
    struct ParentSection {
        size_t number;  // in the results
        size_t length;  // of the section name
    };
    const FolderTable& folders_;
    FolderTree& tree_;
    ScanResults& results_;
    const std::string drive_, lostFolder_;
    std::unordered_map<uint64_t, ParentSection> byParent_;
};

}  // namespace vantrel
