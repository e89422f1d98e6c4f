/*
 * Finds a file's results section, first in a cache keyed by the whole parent reference, sequence
 * included, then by building the path and remembering it.
 */
#include "ntfs/file_sections.h"

namespace vantrel {

std::optional<size_t> FileSections::SectionOf(const std::string& name, uint64_t parentReference, bool nameLost,
                                              const std::function<bool()>& pump) {
    auto known = nameLost ? byParent_.end() : byParent_.find(parentReference);
    // The length test keeps a long name from reusing a section whose path might be cut elsewhere
    // when built with that name.
    if (known != byParent_.end() && known->second.length + name.size() < kPathLengthStop) return known->second.number;
    std::optional<std::string> section =
        nameLost ? drive_ + "\\" + lostFolder_ + "\\"
                 : BuildSectionName(name, parentReference, folders_, drive_, lostFolder_, pump);
    if (!section) return std::nullopt;
    const size_t number = results_.SectionNumber(*section);
    if (!results_.HasFiles(number)) AddFolderPath(tree_, *section, results_);
    if (!nameLost && section->size() + name.size() < kPathLengthStop)
        byParent_[parentReference] = ParentSection{number, section->size()};
    return number;
}

}  // namespace vantrel
