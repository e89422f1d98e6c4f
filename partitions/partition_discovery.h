#pragma once
// Finds the NTFS partitions of the drives: from the GUID partition table when
// the master boot record protects one, else from the master and extended
// boot records; a drive whose sector 0 is itself the boot sector of an NTFS
// volume that fits it (an image of one partition, a stick formatted without a
// table, a partition's own device) is one partition from sector 0. A partition of any type is listed when its first sector, or
// the backup boot sector at its end, is an NTFS boot sector, whatever its
// size; one of the NTFS types (MBR 0x07, GPT basic data) whose boot sectors
// are both damaged is listed too when it holds 5 GiB or more, so that the
// boot sector can still be restored. Partitions are numbered in the order
// found, on across drives.
#include <cstdint>
#include <string>
#include <vector>

#include "partitions/drive_list.h"
#include "disk/sector_access.h"

namespace vantrel {

inline constexpr uint64_t kSmallestDamagedGiB = 5;
// A chain of extended boot records longer than this is taken as damaged and
// its walk ends; a chain that comes back to a table it already read ends too.
inline constexpr int kMaxTableSectorsPerDrive = 1024;

bool IsExtendedLink(uint8_t type);

// A drive that could not be read, and whether the system refused it for lack of rights.
struct UnreadableDrive {
    int Drive = 0;
    std::string Path;
    bool NeedsRights = false;
};

struct DriveSurvey {
    std::vector<PartitionEntry> Partitions;
    std::vector<UnreadableDrive> Unreadable;
    // Drives whose sector 0 holds no table that could be read (none at all,
    // or a GUID partition table whose both copies are damaged) and no volume
    // by itself: where lost volumes are looked for first.
    std::vector<int> WithoutTable;
};

// Walks every drive of the map. For an image file, the sector size is taken
// from where its GPT header lies or from the NTFS boot sector of its first
// partition, and set on the sector access.
DriveSurvey SurveyDrives(SectorAccess& disks);

// The partitions alone.
std::vector<PartitionEntry> FindPartitions(SectorAccess& disks);

}  // namespace vantrel
