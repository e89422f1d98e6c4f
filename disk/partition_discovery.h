#pragma once
// Finds the partitions of the drives from their master and extended boot
// records, in the order found, numbering on across drives.
#include <cstdint>
#include <string>
#include <vector>

#include "disk/drive_list.h"
#include "disk/sector_access.h"

namespace vantrel {

inline constexpr uint64_t kSmallestListedGiB = 5;
// A chain of extended boot records longer than this is taken as damaged and
// its walk ends; a chain that comes back to a table it already read ends too.
inline constexpr int kMaxTableSectorsPerDrive = 1024;

// The name of a partition type, or nullptr for a type that is passed over.
const char* PartitionTypeName(uint8_t type);
bool IsExtendedLink(uint8_t type);

// Walks every drive of the map and answers the accepted partitions.
std::vector<PartitionEntry> FindPartitions(SectorAccess& disks);

}  // namespace vantrel
