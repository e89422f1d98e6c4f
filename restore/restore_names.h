#pragma once
// Names read from a disk decide only what a restored file is called, never
// where outside the restore folder it goes.
#include <string>
#include <vector>

#include "ntfs/scan_results.h"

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

// The folders from the drive down to a found folder, as relative path
// components for a restore that keeps folders: each folder's own name (one
// component, whatever characters it holds), by RestoreName; a folder named
// "." (the root folder) adds none, so that root files land in the drive's
// folder.
std::vector<std::string> RestoreFolderNames(const ScanResults& results, size_t folder);

}  // namespace vantrel
