#pragma once
// Names read from a disk decide only what a restored file is called, never
// where outside the restore folder it goes.
#include <string>
#include <vector>

namespace vantrel {

// A name that can be used as it is inside the restore folder: not empty, not
// "." or "..", and without a path separator of either platform, a drive or
// stream colon, or a NUL.
bool IsSafeFileName(const std::string& name);

// The fallback name of row n: "File" + n, without extension.
std::string FallbackFileName(int row);

// The folders of a section ("0\Users\Docs\") as relative path components for
// a restore that keeps folders; unsafe components are spelled out with "%XX"
// escapes, and "." (the root folder) is kept as "." so root files land in the
// drive's folder.
std::vector<std::string> SectionFolders(const std::string& section);

}  // namespace vantrel
