#pragma once
// Before a scan: whether the partition's first sector is a boot sector, and
// when it is not, a copy to put in its place: one in the 63 sectors from
// start + 2 to start + 64, else the backup that NTFS keeps just past the end
// of the volume. The check only reads; the front ends ask the user before
// WriteBootSectorCopy, the one call that ever writes to a drive.
//
// Whatever is written, the check reports the volume that the first sector,
// the copy or the backup describes, so that the scan can read the volume as
// it is cut up even when nothing is written.
#include <optional>
#include <vector>

#include "format/ntfs_boot_sector.h"
#include "disk/partition_reader.h"
#include "disk/sector_access.h"

namespace vantrel {

inline constexpr int kBootCopyCandidates = 63;

// Byte 0 is 0xEB and bytes 510, 511 are 0x55 0xAA.
bool HasBootSectorSignature(const unsigned char* sector);

struct BootSectorCheck {
    bool FirstSectorGood = false;  // it carries the boot sector signature
    // The NTFS volume as the first sector, the copy found or the backup describes it.
    std::optional<NtfsBootSector> Volume;
    // A copy to write over a damaged first sector; empty when none was found.
    std::vector<unsigned char> Copy;
    bool CopyIsBackup = false;  // the copy is the backup at the volume's end
};

BootSectorCheck CheckBootSector(SectorAccess& disks, const SelectedPartition& partition);

// Writes the copy over the partition's first sector; false when the write failed.
bool WriteBootSectorCopy(SectorAccess& disks, const SelectedPartition& partition, const std::vector<unsigned char>& copy);

// The backup boot sector of an NTFS volume in the partition: the one whose
// volume ends exactly where it lies. Its bytes go to *sector when given.
std::optional<NtfsBootSector> FindBackupBootSector(SectorAccess& disks, const SelectedPartition& partition,
                                                   std::vector<unsigned char>* sector = nullptr);

}  // namespace vantrel
