#pragma once
// The search for NTFS volumes that no partition table lists: a partition
// deleted from its table, a table destroyed, a table never written. It reads
// one sector at each place a volume could begin (every 1 MiB boundary, and
// every cylinder start of the old 255-head, 63-sector geometry: sector 63,
// then multiples of 16065) and at each place one could end (the sector before
// those boundaries, where NTFS keeps its backup boot sector). A boot sector
// found there counts only when the MFT's own record (or its mirror's) lies
// where it says, so that a stray copy of a boot sector inside a file is not
// taken for a volume. Nothing is ever written.
//
// The quick search looks at the places in the first 64 MiB and, after each
// volume it finds, at the places just past its end (volumes follow one
// another); the whole search at every place of the disk.
#include <cstdint>
#include <functional>
#include <vector>

#include "partitions/drive_list.h"
#include "partitions/partition_discovery.h"
#include "disk/sector_access.h"

namespace vantrel {

enum class SearchReach { Quick, WholeDisk };

inline constexpr uint64_t kCylinderSectors = 255 * 63;
inline constexpr uint64_t kQuickSearchBytes = 64u << 20;

// progress(done, total) runs now and then with the places looked at so far;
// false stops the search, which answers what it found until then.
using SearchProgress = std::function<bool(uint64_t done, uint64_t total)>;

// The NTFS volumes found on the drive that are not one of listed (its
// partitions that a table lists), each as a partition of type "NTFS found"
// and table "none", in the order they lie on the drive.
std::vector<PartitionEntry> SearchLostVolumes(SectorAccess& disks, int drive, SearchReach reach,
                                              const std::vector<PartitionEntry>& listed,
                                              const SearchProgress& progress = nullptr);

// Adds to the survey's partitions, after all the tables' own (whose numbers
// then stay as they were), the volumes found: on the drives without a table
// by the quick search, and on every drive by the whole search when
// wholeDisks; drive by drive, each drive's in the order they lie. progress as
// above, per drive.
void AddLostVolumes(SectorAccess& disks, DriveSurvey& survey, bool wholeDisks, const SearchProgress& progress = nullptr);

// Of the volumes (first sector, sectors) found on the drive before, those
// that are still there, checked as the search checks them.
std::vector<PartitionEntry> RecheckLostVolumes(SectorAccess& disks, int drive, const std::vector<PartitionEntry>& listed,
                                               const std::vector<std::pair<uint64_t, uint64_t>>& volumes);

}  // namespace vantrel
