/*
 * Stores folder records by number and walks parent references up to the folders a file lies in.
 * BuildFolderChain collects pointers into the table from the file outward, then turns them round,
 * so the table must not change while a chain is in use.
 */
#include "scan/folder_paths.h"

#include <algorithm>


namespace vantrel {

void FolderTable::Add(Entry entry) {
    // A repeated number is stored again but keeps its first index.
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
    return referenceSequence == 0 || SequenceStillNames(referenceSequence, folder.Sequence, folder.InUse);
}

std::optional<FolderChain> BuildFolderChain(std::string_view name, uint64_t parentReference, const FolderTable& folders,
                                            const std::function<bool()>& pump) {
    FolderChain chain;
    const int64_t parent = static_cast<int64_t>(ReferenceRecord(parentReference));
    // The root folder is the drive itself: its files sit right under it.
    if (parent == kRootFolderRecord) return chain;
    if (parent == kExtendFolderRecord) {
        chain.InExtend = true;
        return chain;
    }
    // Only a missing direct parent is reported; one missing higher up just ends the walk, and the
    // folders found so far are kept.
    if (!folders.Find(parent)) {
        chain.UnknownParent = parent;
        return chain;
    }
    size_t length = name.size();  // of the names so far, each with its backslash
    uint64_t link = parentReference;
    for (int depth = 1;; ++depth) {
        if (pump && !pump()) return std::nullopt;
        const FolderTable::Entry* x = folders.Find(static_cast<int64_t>(ReferenceRecord(link)));
        if (x && !FolderFitsReference(*x, ReferenceSequence(link))) {
            chain.Lost = true;
            break;
        }
        if (x) {
            link = x->ParentReference;
            chain.Folders.push_back(x);
            // The file a.txt starts at 5, and a parent named docs brings it to 10.
            length += x->Name.size() + 1;
            if (ReferenceRecord(link) == kExtendFolderRecord) {
                chain.InExtend = true;
                return chain;
            }
        }
        // The depth limit also ends a walk round folders that name each other as parents.
        if (!x || ReferenceRecord(link) == kRootFolderRecord || depth >= kMaxPathLookups || length >= kPathLengthStop)
            break;
    }
    std::reverse(chain.Folders.begin(), chain.Folders.end());
    return chain;
}

}  // namespace vantrel
