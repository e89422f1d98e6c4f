/*
 * Builds a volume from a partition and an optional boot sector; the overload given disks takes
 * that sector from CheckBootSector, then hands over to the first.
 */
#include "partitions/ntfs_volume.h"

#include "partitions/boot_sector_check.h"

namespace vantrel {

NtfsVolume OpenNtfsVolume(const SelectedPartition& partition, const std::optional<NtfsBootSector>& boot) {
    NtfsVolume volume{partition, boot};
    // Only the copy's geometry changes; with no boot sector it stays as the caller passed it.
    if (boot) volume.Partition.Geometry = WithVolumeSizes(partition.Geometry, *boot);
    return volume;
}

NtfsVolume OpenNtfsVolume(SectorAccess& disks, const SelectedPartition& partition) {
    return OpenNtfsVolume(partition, CheckBootSector(disks, partition).Volume);
}

}  // namespace vantrel
