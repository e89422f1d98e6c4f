#pragma once
// What the system says of a drive's device, for the drive tree: the maker
// and model of a disk (from sysfs on Linux, the storage property query on
// Windows), or the file a loop device reads. Empty for an image file, or
// where the system tells nothing.
#include <string>

namespace vantrel::platform {

std::string DeviceModel(const std::string& path);

// Whether the path names a regular file (a disk image), not a device.
bool IsImageFile(const std::string& path);

}  // namespace vantrel::platform
