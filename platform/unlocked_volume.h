#pragma once
// A volume read in clear through a layer that a key opened (an encrypted
// volume, unlocked): every device it gives reads the same clear bytes, and
// none writes. The drive map holds it like the path of a device.
#include <memory>
#include <string>

#include "platform/block_device.h"

namespace vantrel::platform {

class UnlockedVolume {
public:
    virtual ~UnlockedVolume() = default;
    virtual std::unique_ptr<BlockDevice> Device() = 0;
    // What a user should know of how it was opened; empty for nothing.
    virtual std::string Note() const { return {}; }
};

}  // namespace vantrel::platform
