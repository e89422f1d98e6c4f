#pragma once
// Whether a folder lies on a given stretch of sectors of a drive: a restore
// must never write onto the partition it is recovering from, since the new
// files could land on the very clusters being read back.
#include <cstdint>
#include <string>

namespace vantrel::platform {

// drivePath: the device or image file behind the drive (a folder on a loop
// device over that image clashes too);
// firstByte/byteCount: where the partition lies on that drive.
bool FolderLiesOnDriveRange(const std::string& folder, const std::string& drivePath, uint64_t firstByte,
                            uint64_t byteCount);

}  // namespace vantrel::platform
