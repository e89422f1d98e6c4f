#include "bitlocker/bitlocker_unlock.h"

namespace vantrel::bitlocker {

bool CanUnlockBitLocker() { return false; }

// Windows unlocks a BitLocker drive attached to it (Explorer, or manage-bde
// -unlock); its files are then read through its drive letter.
std::shared_ptr<platform::UnlockedVolume> UnlockBitLockerVolume(const std::string&, uint64_t, uint64_t, const BitLockerKey&,
                                                      std::string* error, const std::function<bool(int)>&) {
    if (error)
        *error = "on Windows, unlock the drive in Explorer (or with manage-bde -unlock) and choose its drive letter; "
                 "Vantrel then reads it without a key";
    return nullptr;
}

}  // namespace vantrel::bitlocker
