#pragma once
// Before a scan: when the partition's first sector is not a boot sector, look
// for a copy in the 63 sectors from start + 2 to start + 64, then for the
// backup that NTFS keeps just past the end of the volume, and, after two
// explicit yes answers, write the copy over the first sector. This is the only
// place that ever writes to a drive.
//
// Whatever the answers, the check reports the volume that the first sector,
// the copy or the backup describes, so that the scan can read the volume as
// it is cut up even when nothing is written.
#include <functional>
#include <optional>
#include <vector>

#include "disk/ntfs_boot_sector.h"
#include "disk/partition_reader.h"
#include "disk/sector_access.h"
#include "frontend/language_file.h"
#include "frontend/user_prompt.h"

namespace vantrel {

inline constexpr int kBootCopyCandidates = 63;

// Byte 0 is 0xEB and bytes 510, 511 are 0x55 0xAA.
bool HasBootSectorSignature(const unsigned char* sector);

enum class BootSectorCheck { FirstSectorGood, NoCopyFound, Declined, WriteFailed, Rewritten };

struct BootSectorOutcome {
    BootSectorCheck Check = BootSectorCheck::NoCopyFound;
    // The NTFS volume as the first sector, the copy found or the backup describes it.
    std::optional<NtfsBootSector> Volume;
    bool FromBackup = false;  // the copy offered was the backup at the volume's end
};

// pump runs before each candidate read (the front end keeps its windows alive there).
BootSectorOutcome FindBootRecord(SectorAccess& disks, const SelectedPartition& partition, UserPrompt& prompt,
                                 const LanguageFile& texts, const std::function<void()>& pump);

// The backup boot sector of an NTFS volume in the partition: the one whose
// volume ends exactly where it lies. Its bytes go to *sector when given.
std::optional<NtfsBootSector> FindBackupBootSector(SectorAccess& disks, const SelectedPartition& partition,
                                                   std::vector<unsigned char>* sector = nullptr);

}  // namespace vantrel
