#pragma once
// A partition opened as an NTFS volume: its drive, where it lies, and how the
// volume cuts it up, settled once when it is opened and never changed after.
// The sizes come from the boot sector (the first sector, a copy near it or
// the backup at the volume's end); without one they are the common ones
// until the MFT's own records tell them (a scan that probes for the MFT opens
// the volume again with the sizes it found).
#include <optional>

#include "format/ntfs_boot_sector.h"
#include "disk/partition_reader.h"
#include "disk/sector_access.h"

namespace vantrel {

struct NtfsVolume {
    SelectedPartition Partition;
    std::optional<NtfsBootSector> Boot;  // the boot sector that describes the volume, when one does

    const PartitionGeometry& Geometry() const { return Partition.Geometry; }
};

NtfsVolume OpenNtfsVolume(const SelectedPartition& partition, const std::optional<NtfsBootSector>& boot);

// The volume as the check of its boot sector describes it, nothing written:
// for runs that ask nobody (tests, the benchmark, pictures for the README).
NtfsVolume OpenNtfsVolume(SectorAccess& disks, const SelectedPartition& partition);

}  // namespace vantrel
