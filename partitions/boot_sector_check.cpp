/*
 * Finds out which NTFS volume a partition holds and, when its first sector is damaged, a sector to
 * replace it. CheckBootSector tries the first sector, then the sectors after it, then the backup
 * near the partition's end. Each volume parsed here must also fit the partition before it is
 * reported. WriteBootSectorCopy is a separate step that takes the copy found.
 */
#include "partitions/boot_sector_check.h"

#include "format/boot_mark.h"

#include <algorithm>
#include <vector>

namespace vantrel {
namespace {

std::optional<NtfsBootSector> VolumeIn(const std::vector<unsigned char>& sector, const PartitionGeometry& partition) {
    std::optional<NtfsBootSector> volume = ParseNtfsBootSector(sector.data(), sector.size());
    if (volume && !VolumeFitsPartition(*volume, partition)) volume.reset();
    return volume;
}

}  // namespace

// Reads up to byte 511, so the buffer must hold at least 512 bytes; the callers here size theirs
// to that minimum.
bool HasBootSectorSignature(const unsigned char* sector) {
    return sector[0] == 0xEB && EndsWithBootMark(sector);
}

std::optional<NtfsBootSector> FindBackupBootSector(SectorAccess& disks, const SelectedPartition& partition,
                                                   std::vector<unsigned char>* found) {
    const PartitionGeometry& g = partition.Geometry;
    const uint32_t driveSector = std::max<uint32_t>(g.BytesPerSector, 512);
    const uint64_t partitionBytes = g.ByteSize();
    // The backup lies in the volume's last sector of its own size: try each size.
    std::vector<uint64_t> offsets;
    // For a partition of 10240 bytes the sizes 512, 1024, 2048 and 4096 give the offsets 9728,
    // 9216, 8192 and 4096.
    for (uint64_t ntfsSector = 512; ntfsSector <= 4096; ntfsSector *= 2)
        if (partitionBytes >= ntfsSector) offsets.push_back(partitionBytes / ntfsSector * ntfsSector - ntfsSector);
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    std::vector<unsigned char> sector(driveSector);
    for (auto it = offsets.rbegin(); it != offsets.rend(); ++it) {
        // The drive is read in its own sectors, so an offset inside one of them cannot be the
        // start of a read.
        if (*it % driveSector != 0) continue;
        if (!disks.ReadSectors(partition.Drive, g.FirstSector + *it / driveSector, sector.data(), driveSector)) continue;
        std::optional<NtfsBootSector> volume = VolumeIn(sector, g);
        // The offset must equal the volume's length. This turns down a boot sector that parses
        // well but describes a volume ending elsewhere.
        if (volume && volume->VolumeBytes() == *it) {
            if (found) *found = sector;
            return volume;
        }
    }
    return std::nullopt;
}

BootSectorCheck CheckBootSector(SectorAccess& disks, const SelectedPartition& partition) {
    BootSectorCheck check;
    if (partition.FirstSectorVolume) {  // discovery read the first sector already
        check.FirstSectorGood = true;
        check.Volume = partition.FirstSectorVolume;
        return check;
    }
    const std::string& drive = partition.Drive;
    const uint64_t start = partition.Geometry.FirstSector;
    const uint32_t sectorSize = std::max<uint32_t>(partition.Geometry.BytesPerSector, 512);
    std::vector<unsigned char> sector(sectorSize);
    if (disks.ReadSectors(drive, start, sector.data(), sectorSize) && HasBootSectorSignature(sector.data())) {
        check.FirstSectorGood = true;
        check.Volume = VolumeIn(sector, partition.Geometry);
        // A first sector that says nothing usable: the backup may still tell the sizes.
        if (!check.Volume) check.Volume = FindBackupBootSector(disks, partition);
        return check;
    }

    bool found = false;
    // The loop stops at the first match, before another read can overwrite the buffer, so sector
    // still holds the copy when it is moved out below.
    for (uint64_t i = 1; i <= kBootCopyCandidates && !found; ++i)
        found = disks.ReadSectors(drive, start + 1 + i, sector.data(), sectorSize) &&
                HasBootSectorSignature(sector.data());
    if (found) {
        check.Volume = VolumeIn(sector, partition.Geometry);
    } else {
        check.Volume = FindBackupBootSector(disks, partition, &sector);
        // With no backup either, the check returns with Copy empty, which WriteBootSectorCopy
        // answers with false without writing.
        if (!check.Volume) return check;
        check.CopyIsBackup = true;
    }
    check.Copy = std::move(sector);
    return check;
}

bool WriteBootSectorCopy(SectorAccess& disks, const SelectedPartition& partition, const std::vector<unsigned char>& copy) {
    return !copy.empty() && disks.WriteSectors(partition.Drive, partition.Geometry.FirstSector, copy.data(), copy.size());
}

}  // namespace vantrel
