#pragma once
// Encrypted volumes (BitLocker) opened read-only with a key the user gives,
// read in clear through a BlockDevice like any other source. On Linux the
// libyal library libbde does the metadata, the key derivation and the
// ciphers; the Windows build has no such library (Windows itself unlocks a
// BitLocker drive, which is then read through its drive letter).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/secret_text.h"
#include "platform/unlocked_volume.h"

namespace vantrel::bitlocker {

// What opens the volume. The secret is wiped when the value is destroyed.
struct BitLockerKey {
    enum class Kind { RecoveryPassword, Password, StartupKey, None };
    Kind How = Kind::None;
    platform::SecretText Secret;  // the recovery password ("111111-222222-..."), the password, or the .BEK file's path
};

// Whether this build can unlock BitLocker volumes itself.
bool CanUnlockBitLocker();

// The BitLocker volume lying at [offset, offset + size) of the file or device
// at path, unlocked with key (a volume whose protection is suspended with
// none); nullptr with one line saying why in *error. progress, when given,
// hears how far the stretching of a password's key has come (0 to 100), and
// may answer false to stop.
std::shared_ptr<platform::UnlockedVolume> UnlockBitLockerVolume(const std::string& path, uint64_t offset, uint64_t size,
                                                      const BitLockerKey& key, std::string* error,
                                                      const std::function<bool(int)>& progress = {});

}  // namespace vantrel::bitlocker
