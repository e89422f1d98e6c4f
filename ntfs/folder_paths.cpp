/*
 * Keeps folder entries by record number and climbs their parent references to turn a file's name
 * into a section name, which starts with the drive and ends in a backslash. The same section name
 * is then split at its backslashes to add the missing nodes to a folder tree. The table has to be
 * filled before names are built, because a parent it lacks ends the climb.
 */
#include "ntfs/folder_paths.h"


namespace vantrel {

void FolderTable::Add(Entry entry) {
    // The index is taken before the push. For a duplicate record number try_emplace keeps the
    // first index, so Find goes on returning the earlier entry.
    first_.try_emplace(entry.RecordNumber, entries_.size());
    entries_.push_back(std::move(entry));
}

const FolderTable::Entry* FolderTable::Find(int64_t recordNumber) const {
    auto it = first_.find(recordNumber);
    return it == first_.end() ? nullptr : &entries_[it->second];
}

void FolderTable::Clear() {
    entries_.clear();
    first_.clear();
}

bool FolderFitsReference(const FolderTable::Entry& folder, uint16_t referenceSequence) {
    if (referenceSequence == 0 || folder.Sequence == referenceSequence) return true;
    // NTFS raises a record's sequence number when its file is deleted, so a folder no longer in
    // use may be one ahead: reference 5 fits a deleted folder with 6. After 0xFFFF comes 1, as
    // zero stands for no sequence.
    const uint16_t next = referenceSequence == 0xFFFF ? 1 : static_cast<uint16_t>(referenceSequence + 1);
    return !folder.InUse && folder.Sequence == next;
}

std::optional<std::string> BuildSectionName(const std::string& name, uint64_t parentReference,
                                            const FolderTable& folders, const std::string& selectedDrive,
                                            const std::string& lostFolder, const std::function<bool()>& pump) {
    std::string path = name;
    const int64_t parent = static_cast<int64_t>(ReferenceRecord(parentReference));
    // The root folder is the drive itself: its files sit right under it.
    if (parent == kRootFolderRecord) {
    } else if (!folders.Find(parent)) {
        path = "Folder " + std::to_string(parent) + "\\" + name;
    } else {
        uint64_t link = parentReference;
        for (int depth = 1;; ++depth) {
            if (pump && !pump()) return std::nullopt;
            const FolderTable::Entry* x = folders.Find(static_cast<int64_t>(ReferenceRecord(link)));
            // A misfit means the record now describes another folder, so the names gathered so far
            // go under the lost folder and the climb ends.
            if (x && !FolderFitsReference(*x, ReferenceSequence(link))) {
                path = lostFolder + "\\" + path;
                break;
            }
            if (x) {
                link = x->ParentReference;
                path = x->Name + "\\" + path;
            }
            // The depth limit also ends a climb through parent references that form a loop.
            if (!x || ReferenceRecord(link) == kRootFolderRecord || depth >= kMaxPathLookups ||
                path.size() >= kPathLengthStop)
                break;
        }
    }
    if (!path.empty() && path.front() == '\\') path.erase(0, 1);
    // The drive always leads: a path can never begin with it by itself (a
    // folder named like the drive number would otherwise be taken for it).
    path = selectedDrive + "\\" + path;
    // Drops the file's own name but keeps the last backslash: "C:\Docs\a.txt" becomes "C:\Docs\".
    return path.substr(0, path.rfind('\\') + 1);
}

void AddFolderPath(FolderTree& tree, const std::string& section, const ScanResults& results) {
    if (results.SectionExists(section)) return;
    size_t slash = section.find('\\');
    std::string first = section.substr(0, slash);
    FolderTree::Node node = tree.FindTopLevel(first);
    if (!node) node = tree.AddTopLevel(first);
    if (slash == std::string::npos || slash + 1 >= section.size()) return;

    size_t from = slash + 1;
    // With a trailing backslash, from reaches the section's size after the last folder, so no
    // empty component is added.
    while (from < section.size()) {
        size_t next = section.find('\\', from);
        std::string component = section.substr(from, next == std::string::npos ? std::string::npos : next - from);
        FolderTree::Node child = tree.FindChild(node, component);
        node = child ? child : tree.AddChild(node, component);
        if (next == std::string::npos) break;
        from = next + 1;
    }
}

FolderTree::Node MemoryFolderTree::FindTopLevel(const std::string& caption) {
    for (auto& n : roots_)
        if (n->caption == caption) return n.get();
    return nullptr;
}

FolderTree::Node MemoryFolderTree::AddTopLevel(const std::string& caption) {
    // Each node is allocated on its own, so the pointers handed out stay valid when the vector
    // grows.
    roots_.push_back(std::make_unique<TreeNode>(TreeNode{caption, {}}));
    return roots_.back().get();
}

FolderTree::Node MemoryFolderTree::FindChild(Node parent, const std::string& caption) {
    for (auto& n : static_cast<TreeNode*>(parent)->children)
        if (n->caption == caption) return n.get();
    return nullptr;
}

FolderTree::Node MemoryFolderTree::AddChild(Node parent, const std::string& caption) {
    auto& children = static_cast<TreeNode*>(parent)->children;
    children.push_back(std::make_unique<TreeNode>(TreeNode{caption, {}}));
    return children.back().get();
}

}  // namespace vantrel
