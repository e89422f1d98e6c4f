#pragma once
// Raw sector reads and writes on drives 0..3, by 512-byte sector number.
// Sector numbers are 32 bits (the partition list holds them signed; here they
// are taken unsigned), so the highest reachable byte is 512 bytes short of
// 2 TiB. Clusters are always 8 sectors.
//
// A drive's device is opened for reading on first use and kept open; each
// call still answers for itself. Writes open the device for writing only, for
// that one write.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/block_device.h"
#include "platform/drive_map.h"

namespace vantrel {

inline constexpr uint32_t kSectorSize = 512;
inline constexpr uint32_t kClusterSize = 4096;
inline constexpr uint32_t kSectorsPerCluster = 8;

// sector x 512 as the platform gets it: high half = sector div 2^23, low half =
// (sector mod 2^23) x 512.
uint64_t SectorByteOffset(uint32_t sector);

// cluster x 8 + start, the start being sign-extended from 32 bits.
int64_t ClusterToSector(int64_t cluster, int32_t partitionStartSector);

class SectorAccess {
public:
    explicit SectorAccess(platform::DriveMap drives);

    // Zero-fills count bytes of the buffer, then reads count bytes at the
    // sector. True when the platform reported the read as done (a read cut
    // short by the end of the device still is; the rest stays zero).
    bool ReadSectors(const std::string& drive, uint32_t sector, void* buffer, uint32_t count);

    // One write of count bytes at the sector; the only path that writes to a drive.
    bool WriteSectors(const std::string& drive, uint32_t sector, const void* buffer, uint32_t count);

    const platform::DriveMap& Drives() const { return drives_; }
    // The path behind a drive, empty for an unmapped drive or an in-memory disk.
    std::string DrivePath(const std::string& drive) const;

private:
    platform::BlockDevice* Reader(const std::string& drive);

    platform::DriveMap drives_;
    std::map<std::string, std::unique_ptr<platform::BlockDevice>> readers_;
};

}  // namespace vantrel
