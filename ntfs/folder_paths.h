#pragma once
// Folder paths of found files. Step 3 of the scan collects every folder record
// into FolderTable; Step 4 walks from each file's parent upward through it to
// build the file's section name ("0\Users\Docs\"), and AddFolderPath mirrors
// each new section as a chain of nodes in the results tree.
//
// A reference to a folder carries the folder record's sequence number as it
// was when the reference was written. NTFS counts that number up each time it
// frees the record; a folder record whose number no longer fits was given to
// another folder since, and the file's own folder is lost.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ntfs/mft_record.h"
#include "ntfs/scan_results.h"

namespace vantrel {

inline constexpr int kMaxPathLookups = 11;
inline constexpr size_t kPathLengthStop = 257;

class FolderTable {
public:
    struct Entry {
        int64_t RecordNumber;
        uint64_t ParentReference;  // record number and sequence number
        std::string Name;
        uint16_t Sequence = 0;  // the record's sequence number
        bool InUse = true;      // the folder exists (it was not deleted)
    };

    void Add(Entry entry);
    // The first entry with this record number (a record read twice from
    // overlapping chunks gives equal entries; the first one answers).
    const Entry* Find(int64_t recordNumber) const;
    void Clear();

private:
    std::vector<Entry> entries_;
    std::unordered_map<int64_t, size_t> first_;
};

// Whether the folder record still is the folder a reference with this
// sequence number was written for: the same sequence number, or one more when
// the folder was deleted since (with the files in it). A sequence number of 0
// is no check (volumes of old NTFS versions write none).
bool FolderFitsReference(const FolderTable::Entry& folder, uint16_t referenceSequence);

// The section name of a file: the drive, a backslash and the folder names from
// the outermost folder found down to the file's folder, each followed by a
// backslash; "Folder <n>\" when the parent n is not in the table; lostFolder
// (the words for lost files) in place of a folder whose record now belongs to
// another folder, followed by the folders below it. pump runs before each
// lookup and answers false when the scan is stopped or skipping; then the
// result is nullopt and the file is not stored.
std::optional<std::string> BuildSectionName(const std::string& name, uint64_t parentReference,
                                            const FolderTable& folders, const std::string& selectedDrive,
                                            const std::string& lostFolder, const std::function<bool()>& pump);

// Where the scan reports the folders it finds: the results window's folder
// tree, or a tree in memory.
class FolderTree {
public:
    using Node = void*;
    virtual ~FolderTree() = default;
    // The first top-level node with this caption (letter case counting), or nullptr.
    virtual Node FindTopLevel(const std::string& caption) = 0;
    virtual Node AddTopLevel(const std::string& caption) = 0;
    virtual Node FindChild(Node parent, const std::string& caption) = 0;
    virtual Node AddChild(Node parent, const std::string& caption) = 0;
    virtual void Clear() = 0;
};

// Adds the nodes of a section that the results do not hold yet.
void AddFolderPath(FolderTree& tree, const std::string& section, const ScanResults& results);

// A tree in memory, for the command line and for tests.
class MemoryFolderTree final : public FolderTree {
public:
    struct TreeNode {
        std::string caption;
        std::vector<std::unique_ptr<TreeNode>> children;
    };

    Node FindTopLevel(const std::string& caption) override;
    Node AddTopLevel(const std::string& caption) override;
    Node FindChild(Node parent, const std::string& caption) override;
    Node AddChild(Node parent, const std::string& caption) override;

    const std::vector<std::unique_ptr<TreeNode>>& TopLevel() const { return roots_; }
    void Clear() override { roots_.clear(); }

private:
    std::vector<std::unique_ptr<TreeNode>> roots_;
};

}  // namespace vantrel
