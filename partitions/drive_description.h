#pragma once
// What stands behind a drive number, as the drive tree and the list of
// drives say it: a device and its model, an image file, a Windows volume
// read through its letter, or the clear volume of a BitLocker partition.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

struct DriveDescription {
    enum class Kind { Device, ImageFile, Volume, Unlocked, Memory };
    Kind What = Kind::Device;
    std::string Path;  // the device or the image file; of an unlocked volume, what it lies in
    char Letter = 0;   // a Windows volume read through its drive letter
    std::string Model;  // of a device, as the system reports it
    std::optional<uint64_t> Bytes;
    size_t UnlockedFrom = 0;  // an unlocked volume: the BitLocker partition it is the clear volume of
};

}  // namespace vantrel
