#pragma once
// Names read from a disk decide only what a restored file is called, never
// where outside the restore folder it goes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "results/scan_results.h"
#include "util/case_folding.h"

namespace vantrel {

// The name a found file or folder is restored under, the same on Linux and
// Windows: the name itself when Windows can hold it; else the characters a
// Windows file name may not hold ("*/:<>?\\| and control characters),
// trailing dots and spaces, and the first letter of a device name (CON, NUL,
// COM1, ...) are spelled as "%XX", and so is every "%" of such a name. ".."
// becomes "%2E%2E", so no name ever leads out of its folder. "" for "".
std::string RestoreName(const std::string& name);

// Whether a name is restored as it is (RestoreName changes nothing).
bool IsSafeFileName(const std::string& name);

// The fallback name of row n: "File" + n, without extension.
std::string FallbackFileName(int row);

// Why a file or folder is restored under another name than its own (flags).
enum RenameReason : unsigned {
    kNameNotForWindows = 1,  // spelled out by RestoreName
    kNameTaken = 2,          // something of that name was there already: numbered, "Budget (2).xlsx"
    kNameTooLong = 4,        // longer than the target file system holds: shortened
};

// "Budget (2).xlsx" for ("Budget.xlsx", 2): the number goes before the last
// extension; a name whose only dot is its first (".bashrc") has none.
std::string NumberedName(const std::string& name, uint64_t number);

// The names given to what one restore makes in one folder on the target: each
// distinct from every earlier one (letter case aside, as case-blind file
// systems compare them), safe by RestoreName, never empty, "." or "..", and
// within the target's name length. A name that is taken (by an earlier answer
// or, as the caller finds, on the disk) is asked again and comes back
// numbered, without limit; a name too long is shortened, its extension kept.
class FolderNamePlan {
public:
    // Names are measured by length (the target's units) against limit; a
    // limit below kShortestLimit is taken as that.
    static constexpr size_t kShortestLimit = 40;
    using Length = std::function<size_t(const std::string&)>;
    explicit FolderNamePlan(size_t limit, Length length = {});

    struct Planned {
        std::string Name;
        unsigned Reasons = 0;  // RenameReason flags: why Name is not the found name
    };
    // The next name for a found name (its fallback when it has no name at all).
    Planned Next(const std::string& found, const std::string& fallback);
    // The target refused a name of this length as too long: later names are
    // shorter by an eighth of it (at least one unit).
    void Shorten(const std::string& refused);
    size_t Limit() const { return limit_; }

private:
    std::string Fit(std::string stem, const std::string& tail) const;

    size_t limit_;
    Length length_;
    util::CaseFolding folding_;
    std::set<std::string> given_;             // folded names answered so far
    std::map<std::string, uint64_t> number_;  // folded safe name: the next number to try
};

// The found folders from the drive down to a found folder that a restore
// keeping folders makes (the root folder "." makes none), each with its own
// name (the lost files' folder: its path name).
std::vector<std::pair<size_t, std::string>> RestoreFolderChain(const ScanResults& results, size_t folder);

// The folders from the drive down to a found folder, as relative path
// components for a restore that keeps folders: each folder's own name (one
// component, whatever characters it holds), by RestoreName; a folder named
// "." (the root folder) adds none, so that root files land in the drive's
// folder.
std::vector<std::string> RestoreFolderNames(const ScanResults& results, size_t folder);

}  // namespace vantrel
