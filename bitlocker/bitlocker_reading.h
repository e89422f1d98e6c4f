#pragma once
// A BitLocker partition's metadata read from the disk: the first copy of the
// three that reads and parses.
#include <cstdint>
#include <optional>
#include <string>

#include "bitlocker/bitlocker_metadata.h"
#include "disk/sector_access.h"

namespace vantrel::bitlocker {

std::optional<BitLockerMetadata> ReadBitLockerMetadata(SectorAccess& disks, const std::string& drive,
                                                       uint64_t startSector);

// Whether the partition's metadata reads and says its protection is suspended (a clear key opens it).
bool BitLockerProtectionSuspended(SectorAccess& disks, const std::string& drive, uint64_t startSector);

// "AES-XTS 128; key protectors: password, recovery password"; empty when the metadata cannot be read.
std::string BitLockerSummary(SectorAccess& disks, const std::string& drive, uint64_t startSector, uint64_t volumeBytes = 0);

}  // namespace vantrel::bitlocker
