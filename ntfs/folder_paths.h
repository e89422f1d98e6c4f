#pragma once
// Folder paths of found files. Step 3 of the scan collects every folder record
// into FolderTable; Step 4 walks from each file's parent upward through it to
// build the file's section name ("0\Users\Docs\"), and AddFolderPath mirrors
// each new section as a chain of nodes in the results tree.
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
        int64_t ParentNumber;
        std::string Name;
    };

    void Add(int64_t recordNumber, int64_t parentNumber, std::string name);
    // The first entry with this record number (a record read twice from
    // overlapping chunks gives equal entries; the first one answers).
    const Entry* Find(int64_t recordNumber) const;
    size_t Size() const { return entries_.size(); }
    void Clear();

private:
    std::vector<Entry> entries_;
    std::unordered_map<int64_t, size_t> first_;
};

// The section name of a file: the drive, a backslash and the folder names from
// the outermost folder found down to the file's folder, each followed by a
// backslash; "Folder <n>\" when the parent n is not in the table. pump runs
// before each lookup and answers false when the scan is stopped or skipping;
// then the result is nullopt and the file is not stored.
std::optional<std::string> BuildSectionName(const std::string& name, int64_t parent, const FolderTable& folders,
                                            const std::string& selectedDrive, const std::function<bool()>& pump);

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
