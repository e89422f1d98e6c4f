/*
 * Selects found files by path and turns a selection into the items a restore works through.
 * Selection compares folded paths, so both the caller's text and the scan's own names pass through
 * the same folding. The resulting folder and row pairs index into the scan results, and planning
 * uses them unchecked, so they must come from the same, unchanged results.
 */
#include "session/restore_plan.h"

#include <algorithm>
#include <set>

namespace vantrel {
namespace {

// Brings both spellings to one form: "\Documents" becomes "\Documents\", and an empty path becomes
// "\".
std::string WithTrailingBackslash(std::string section) {
    if (section.empty() || section.back() != '\\') section += '\\';
    return section;
}

}  // namespace

std::vector<RestoreItem> PlanRestore(const ScanResults& results, const std::vector<ChosenFile>& chosen,
                                     RestoreLayout layout) {
    // With nothing chosen, all_of is true without running the lambda, so front() is not called on
    // an empty vector.
    const bool flat = layout == RestoreLayout::FlatWhenOneFolder &&
                      std::all_of(chosen.begin(), chosen.end(),
                                  [&](const ChosenFile& c) { return c.Folder == chosen.front().Folder; });
    std::vector<RestoreItem> items;
    items.reserve(chosen.size());
    // Each item is given the address of a file inside results, so results must outlive the items
    // and its file lists must not change meanwhile.
    for (const ChosenFile& c : chosen)
        items.push_back(RestoreItem{&results.Folder(c.Folder).Files[c.File], results.PathOf(c.Folder),
                                    flat ? ScanResults::kNoFolder : c.Folder, static_cast<int>(c.File)});
    return items;
}

FilesByPath ChooseFilesByPath(const ScanResults& results, const std::vector<std::string>& folders,
                              const std::vector<std::string>& files, const ResultFilter& filter) {
    std::set<std::string> foldedFolders, foldedFiles;
    for (const auto& f : folders) foldedFolders.insert(results.Folding().Fold(WithTrailingBackslash(f)));
    for (const auto& f : files) foldedFiles.insert(results.Folding().Fold(f));
    std::set<std::string> usedFolders, usedFiles;
    FilesByPath byPath;
    const bool all = folders.empty() && files.empty();
    for (size_t found : results.FoldersWithFiles()) {
        const std::string foldedSection = results.Folding().Fold(results.PathOf(found));
        const std::vector<FoundFile>& inFolder = results.Folder(found).Files;
        for (size_t row = 0; row < inFolder.size(); ++row) {
            const std::string foldedFile = foldedSection + results.Folding().Fold(inFolder[row].Name);
            // The folder must match in full: "\Documents\" does not take in files of
            // "\Documents\Old\".
            const bool byFolder = foldedFolders.count(foldedSection) != 0, byFile = foldedFiles.count(foldedFile) != 0;
            // Marked as used before the filter is asked, so a folder whose files are all filtered
            // out is not reported as unmatched.
            if (byFolder) usedFolders.insert(foldedSection);
            if (byFile) usedFiles.insert(foldedFile);
            // One test per row adds a file once even if both its folder and its own path were
            // given.
            if ((all || byFolder || byFile) && filter.Matches(inFolder[row])) byPath.Chosen.push_back(ChosenFile{found, row});
        }
    }
    for (const auto& f : folders)
        if (!usedFolders.count(results.Folding().Fold(WithTrailingBackslash(f)))) byPath.UnmatchedFolders.push_back(f);
    for (const auto& f : files)
        if (!usedFiles.count(results.Folding().Fold(f))) byPath.UnmatchedFiles.push_back(f);
    return byPath;
}

}  // namespace vantrel
