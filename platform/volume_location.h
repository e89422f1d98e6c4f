#pragma once
// Whether a folder lies on a given stretch of a drive: a restore must never
// write onto the partition it is recovering from, since the new files could
// land on the very clusters being read back.
#include <cstdint>
#include <string>

namespace vantrel::platform {

enum class FolderPlace {
    Elsewhere,  // on another device, or on another stretch of the same one
    OnStretch,  // on the stretch, or on a device whose mapping onto the drive is not known
    Unknown,    // where the folder's file system lies cannot be told (FUSE, overlay, a device not found)
};

struct PlaceOfFolder {
    FolderPlace Place = FolderPlace::Unknown;
    std::string Why;  // for Unknown: what could not be told
};

// folder: an existing folder; drivePath: the device or image file behind the
// drive (a folder on a loop device over that image lies on it too, and so
// does one on a RAID or device-mapper volume over the drive's disks);
// firstByte/byteCount: where the partition lies on that drive (the sum may
// reach past what 64 bits hold: it is taken as reaching the drive's end).
PlaceOfFolder FolderPlaceOnDrive(const std::string& folder, const std::string& drivePath, uint64_t firstByte,
                                 uint64_t byteCount);

}  // namespace vantrel::platform
