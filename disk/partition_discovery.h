#pragma once
// Finds the partitions of drives 0..3 from their master and extended boot
// records and writes each accepted one as a numbered section of the drive
// list ("1", "2", ... in the order found, numbering on across drives).
#include <cstdint>
#include <string>

#include "disk/sector_access.h"
#include "platform/ini_file.h"

namespace vantrel {

inline constexpr int32_t kSectorsPerGiB = 2097152;
inline constexpr int32_t kSmallestListedGiB = 5;
// A chain of extended boot records longer than this is taken as damaged and
// its walk ends; a chain that comes back to a table it already read ends too.
inline constexpr int kMaxTableSectorsPerDrive = 1024;

// The name of a partition type, or nullptr for a type that is passed over.
const char* PartitionTypeName(uint8_t type);
bool IsExtendedLink(uint8_t type);

// Walks drives 0..3 and appends one section per accepted partition to the
// drive list. Returns the number of partitions listed.
int ListPartitions(SectorAccess& disks, platform::IniDocument& driveList);

}  // namespace vantrel
