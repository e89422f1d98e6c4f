#pragma once
// Whether a restore may write into a folder: never onto the stretch of disk
// it recovers from, where the new files could take the very clusters still to
// be read. Decided here for every front end, on the device actually read: the
// drive's device or image file, or for an unlocked BitLocker volume the drive
// it lies in; a loop device over the image, a RAID or device-mapper volume
// over the disk, and a Windows volume letter count as the same place.
#include <string>

#include "disk/partition_reader.h"
#include "disk/sector_access.h"

namespace vantrel {

enum class DestinationVerdict {
    Elsewhere,  // safe to write
    OnSource,   // the folder lies on the partition being read: never written
    Unknown,    // it cannot be told: written only when the user says so
};

struct DestinationCheck {
    DestinationVerdict Verdict = DestinationVerdict::Unknown;
    std::string Reason;  // for OnSource and Unknown, in a few words
};

// folder: the restore folder (it need not exist yet: the deepest folder of its
// path that exists is asked); partition: the partition being read.
DestinationCheck CheckRestoreDestination(const SectorAccess& disks, const SelectedPartition& partition,
                                         const std::string& folder);

}  // namespace vantrel
