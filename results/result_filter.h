#pragma once
// Filters on what a scan found, for finding the one file that matters among
// many: a part of its name (or a mask), its size, its date, and whether all
// of it can still be recovered. A filter left empty lets every file through.
#include <cstdint>
#include <optional>
#include <string>

#include "results/file_type_groups.h"
#include "results/scan_results.h"
#include "util/mask_matcher.h"

namespace vantrel {

class ResultFilter {
public:
    // From the texts a user types: name (a part of the name, or a mask when it
    // holds '*' or '?'; letter case aside), sizes in bytes or with K, M or G
    // (powers of 1024), a date as YYYY-MM-DD (files last modified on or after
    // it, UTC). Empty texts filter nothing. nullopt with the reason in *error.
    static std::optional<ResultFilter> FromText(const std::string& name, const std::string& minSize,
                                                const std::string& maxSize, const std::string& since,
                                                bool recoverableOnly, std::string* error);

    // The results window's quick filters: deleted files only (when the scan
    // listed every file), and one group of file types.
    void SetDeletedOnly(bool deletedOnly) { deletedOnly_ = deletedOnly; }
    void SetTypeGroup(FileTypeGroup group) { typeGroup_ = group; }
    // Whether any part of the filter is set.
    bool FiltersAnything() const;

    bool Matches(const FoundFile& file) const;

private:
    std::optional<util::FileMask> name_;
    std::optional<int64_t> minSize_, maxSize_;
    std::optional<int64_t> since_;  // an NTFS file time
    bool recoverableOnly_ = false;
    bool deletedOnly_ = false;
    FileTypeGroup typeGroup_ = FileTypeGroup::Any;
};

}  // namespace vantrel
