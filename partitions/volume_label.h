#pragma once
// The labels of the NTFS volumes listed, read from each volume's $Volume
// file where its boot sector says the MFT lies: one small read a volume,
// made as the drives are listed.
#include <vector>

#include "disk/sector_access.h"
#include "partitions/drive_list.h"

namespace vantrel {

// Fills Label of each entry whose first sector is an NTFS boot sector; left
// empty where the volume has none or its record cannot be read.
void ReadVolumeLabels(SectorAccess& disks, std::vector<PartitionEntry>& entries);

}  // namespace vantrel
