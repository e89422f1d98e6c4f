#pragma once
// Raw sector reads and writes on the drives of the drive map, by 64-bit
// sector number in the drive's own sector size.
//
// A drive's device is opened for reading on first use and kept open; each
// call still answers for itself. Writes open the device for writing only, for
// that one write.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "disk/unreadable_areas.h"
#include "platform/block_device.h"
#include "platform/drive_map.h"

namespace vantrel {

class SectorAccess {
public:
    explicit SectorAccess(platform::DriveMap drives);

    // The size of one sector of the drive, in bytes: as the system reports it
    // for a disk, as set for an image file (SetSectorSize), else 512.
    uint32_t SectorSize(const std::string& drive);
    // An image file's sectors, as its contents show them (512 to 4096).
    void SetSectorSize(const std::string& drive, uint32_t bytes);
    // Whether the drive opens for reading.
    bool CanRead(const std::string& drive);
    // Whether the system reports the drive's sector size (a disk, not an image file).
    bool ReportsSectorSize(const std::string& drive);
    // The drive's size in sectors; nullopt when it cannot be told.
    std::optional<uint64_t> SectorCount(const std::string& drive);
    // The drive's size in bytes; nullopt when it cannot be told.
    std::optional<uint64_t> ByteCount(const std::string& drive);

    // Reads count bytes at the sector. True when every sector was read (a
    // read cut short by the end of the device still is); the bytes the read
    // did not deliver are zero.
    //
    // A read that fails is read again in pieces, and a piece that fails
    // sector by sector, each sector alone at most twice: what can be read is
    // delivered, and the sectors that fail are remembered as unreadable for
    // as long as this object lives and never asked for again (the read then
    // answers false). UnreadableWithin says which bytes the zeros stand for.
    bool ReadSectors(const std::string& drive, uint64_t sector, void* buffer, size_t count);

    // One read of count bytes at a byte offset, as asked: around the system's
    // cache, never split, nothing remembered. For the imaging run, which
    // finds the bad sectors by itself. True when every byte was read.
    bool ReadOnce(const std::string& drive, uint64_t offset, void* buffer, size_t count);

    // Marks bytes of the drive unreadable (an image's areas never rescued).
    void MarkUnreadable(const std::string& drive, uint64_t offset, uint64_t length);
    // The unreadable stretches of the drive within [offset, offset + length).
    std::vector<DriveStretch> UnreadableWithin(const std::string& drive, uint64_t offset, uint64_t length) const;
    // How many unreadable bytes the drive has met so far.
    uint64_t UnreadableBytes(const std::string& drive) const;

    // The sectors from sector on that may hold data, as [first, end): a
    // sparse image's holes hold none. {sector, UINT64_MAX} when the drive
    // cannot tell; {UINT64_MAX, UINT64_MAX} when nothing follows.
    std::pair<uint64_t, uint64_t> DataSectorsFrom(const std::string& drive, uint64_t sector);

    // One write of count bytes at the sector; the only path that writes to a drive.
    bool WriteSectors(const std::string& drive, uint64_t sector, const void* buffer, size_t count);

    const platform::DriveMap& Drives() const { return drives_; }
    // Whether the drive is an image in a container (E01, VHD, VHDX, VMDK, split raw), which is never written.
    bool IsImageContainer(const std::string& drive) const;
    // Whether the drive is an encrypted volume read in clear through its key, which is never written.
    bool IsUnlockedVolume(const std::string& drive) const;
    // Adds a drive for an image file under the next free number; answers that number.
    int AddImage(const std::string& path);
    // Adds an unlocked encrypted volume as a drive under the next free number; answers that number.
    // It lies in the device or image file lyingIn from byte lyingAt on.
    int AddUnlocked(const std::string& description, std::shared_ptr<platform::UnlockedVolume> volume,
                    const std::string& lyingIn, uint64_t lyingAt);
    // The path behind a drive, empty for an unmapped drive or an in-memory disk.
    std::string DrivePath(const std::string& drive) const;

    // Where a drive's bytes lie on a device or image file of the system: for
    // an unlocked volume, the drive it was unlocked from at its offset.
    struct Backing {
        std::string Path;      // empty for a drive in memory or an unmapped drive
        uint64_t Offset = 0;   // of the drive's first byte in Path
        bool InMemory = false;
    };
    Backing BackingOf(const std::string& drive) const;

private:
    platform::BlockDevice* Reader(const std::string& drive);
    // A read that failed, or that crosses known unreadable areas (then the
    // stretches between them are first tried whole): read around them.
    bool ReadAroundUnreadable(const std::string& drive, platform::BlockDevice& device, uint64_t offset,
                              unsigned char* bytes, size_t count, bool tryStretchesWhole);
    // The byte offset of a sector, nullopt when it would not fit in 64 bits.
    std::optional<uint64_t> ByteOffset(const std::string& drive, uint64_t sector);

    platform::DriveMap drives_;
    std::map<std::string, std::unique_ptr<platform::BlockDevice>> readers_;
    std::map<std::string, uint32_t> sectorSizes_;    // of image files, as their contents show
    std::map<std::string, uint32_t> reportedSizes_;  // as the system reported them on opening; 0: not told
    std::map<std::string, UnreadableAreas> unreadable_;
};

}  // namespace vantrel
