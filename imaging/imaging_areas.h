#pragma once
// What an imaging run saves first, as stretches of the source (a whole
// drive, or one partition of it): the boot sectors and partition tables,
// then each NTFS volume's MFT and its mirror, then, told by a scan of the
// MFT as the image holds it by then, each volume's cluster bitmap and the
// clusters of its deleted files. Whatever is left follows.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "disk/sector_access.h"
#include "disk/unreadable_areas.h"
#include "partitions/drive_list.h"
#include "results/scan_results.h"

namespace vantrel {

// The source: a drive, or the stretch of it one partition takes. Positions
// in the image (and in its map) count from Offset.
struct ImagingSource {
    std::string Drive;
    uint64_t Offset = 0;  // on the drive
    uint64_t Bytes = 0;
    uint32_t SectorBytes = 512;
    // The partitions that lie in the source, as the drive's tables (and the
    // search for lost volumes) list them.
    std::vector<PartitionEntry> Partitions;
};

// Sorted, overlaps and neighbours joined, cut to [0, limit).
std::vector<DriveStretch> JoinedAreas(std::vector<DriveStretch> areas, uint64_t limit);

// The sectors that say where everything lies: the drive's first and last
// sectors (partition tables, the GUID table's copies) and each partition's
// boot sectors (its first sectors and its last, the backup).
std::vector<DriveStretch> TableAndBootAreas(const ImagingSource& source);

// Each NTFS volume's MFT (every run) and its mirror, read through the source's
// own boot sectors and MFT record 0: a handful of sectors. Volumes whose boot
// sector or MFT record cannot be read are left to the rest.
std::vector<DriveStretch> MftAreas(SectorAccess& disks, const ImagingSource& source);

// What a scan of the image finds, its unrescued areas read as unreadable.
struct ImageFindings {
    std::vector<DriveStretch> ClusterBitmaps;
    std::vector<DriveStretch> DeletedFiles;
    uint64_t DeletedFileCount = 0;
};
// The deleted files whose clusters come first, chosen among what a scan of a
// volume of the image lists (its paths begin with the source's drive number,
// as a scan of the drive itself lists them). Unset: every deleted file's
// record, listed or not.
using DeletedFileChoice = std::function<std::vector<const FoundFile*>(const ScanResults&)>;

// imagePath holds the source's bytes at the same positions; unrescued: its
// areas not rescued yet. keepGoing is asked between units of the scan.
ImageFindings FindInImage(const std::string& imagePath, const ImagingSource& source,
                          const std::vector<DriveStretch>& unrescued, const std::function<bool()>& keepGoing,
                          const DeletedFileChoice& choose = nullptr);

}  // namespace vantrel
