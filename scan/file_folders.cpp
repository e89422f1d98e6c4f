/*
 * Finds the results folder of a file from its parent reference. FolderOf looks in byParent_ first;
 * on a miss BuildFolderChain walks up the folder table, and the chain found is laid into the
 * results one level at a time, from the drive inward. Unless the path is too long, the answer is
 * remembered for the next file with the same parent.
 */
#include "scan/file_folders.h"

namespace vantrel {

std::optional<size_t> FileFolders::FolderOf(const std::string& name, uint64_t parentReference, bool nameLost,
                                            const std::function<bool()>& pump) {
    constexpr size_t top = ScanResults::kDriveFolder;
    if (nameLost) return results_.FolderIn(top, FolderKey{FolderKind::LostFiles, 0}, {});
    auto known = byParent_.find(parentReference);
    if (known != byParent_.end() &&
        (known->second.folder == kNotListed || known->second.length + name.size() < kPathLengthStop))
        return known->second.folder;
    const std::optional<FolderChain> chain = BuildFolderChain(name, parentReference, folders_, pump);
    if (!chain) return std::nullopt;
    if (chain->InExtend) {
        byParent_[parentReference] = ParentFolder{kNotListed, 0};
        return kNotListed;
    }
    size_t folder = top;
    if (chain->Lost) folder = results_.FolderIn(top, FolderKey{FolderKind::LostFiles, 0}, {});
    if (chain->UnknownParent) {
        const uint64_t number = static_cast<uint64_t>(*chain->UnknownParent);
        folder = results_.FolderIn(top, FolderKey{FolderKind::Unknown, number}, "Folder " + std::to_string(number));
    }
    for (const FolderTable::Entry* entry : chain->Folders)
        folder = results_.FolderIn(folder, FolderKey{FolderKind::Record, entry->Reference()}, entry->Name);
    const size_t length = results_.PathOf(folder).size();
    // A long name may have cut the chain short, and a sibling with a shorter name could get more
    // folders, so such an answer is not kept.
    if (length + name.size() < kPathLengthStop) byParent_[parentReference] = ParentFolder{folder, length};
    return folder;
}

}  // namespace vantrel
