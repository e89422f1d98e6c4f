#pragma once
// Filters on what a scan found, for finding the one file that matters among
// many: a part of its name (or a mask), its size, its date, and whether all
// of it can still be recovered. A filter left empty lets every file through.
#include <cstdint>
#include <optional>
#include <string>

#include "ntfs/scan_results.h"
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

    bool Matches(const FoundFile& file) const;

private:
    std::optional<util::FileMask> name_;
    std::optional<int64_t> minSize_, maxSize_;
    std::optional<int64_t> since_;  // an NTFS file time
    bool recoverableOnly_ = false;
};

}  // namespace vantrel
