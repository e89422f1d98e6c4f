#pragma once
// Names read from a disk decide only what a restored file is called, never
// where outside the restore folder it goes.
#include <string>
#include <vector>

#include "ntfs/scan_results.h"

namespace vantrel {

// A name that can be used as it is inside the restore folder: not empty, not
// "." or "..", and without a path separator of either platform, a drive or
// stream colon, or a NUL.
bool IsSafeFileName(const std::string& name);

// The fallback name of row n: "File" + n, without extension.
std::string FallbackFileName(int row);

// The folders from the drive down to a found folder, as relative path
// components for a restore that keeps folders: each folder's own name (one
// component, whatever characters it holds), unsafe names spelled out with
// "%XX" escapes; a folder named "." (the root folder) adds none, so that root
// files land in the drive's folder.
std::vector<std::string> RestoreFolderNames(const ScanResults& results, size_t folder);

}  // namespace vantrel
