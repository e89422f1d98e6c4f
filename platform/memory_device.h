#pragma once
// A disk held in memory, for tests and fuzzing: the same reads and writes as
// an image file, with no file behind it.
#include <memory>
#include <vector>

#include "platform/block_device.h"

namespace vantrel::platform {

using MemoryDisk = std::shared_ptr<std::vector<unsigned char>>;

std::unique_ptr<BlockDevice> OpenMemoryDevice(MemoryDisk disk, DeviceAccess access);

}  // namespace vantrel::platform
