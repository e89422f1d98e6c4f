#pragma once
// Where the MFT lies, as the volume itself says: the boot sector gives the
// MFT's first cluster, the MFT's own record (record 0) there gives the run
// list of its $DATA, and when that list is too long for one record, its
// $ATTRIBUTE_LIST points to extension records holding the later pieces.
// When record 0 is damaged, the copy in the MFT mirror serves.
#include <cstdint>
#include <optional>

#include "format/ntfs_boot_sector.h"
#include "disk/partition_reader.h"
#include "format/run_list.h"

namespace vantrel {

struct MftLocation {
    RunList Runs;             // in VCN order, from VCN 0
    uint64_t Bytes = 0;       // the MFT's size, in whole records
    bool FromMirror = false;  // record 0 was damaged; the mirror's copy described the MFT
    bool Incomplete = false;  // a later piece of the run list was not found: the MFT is known only so far
};

std::optional<MftLocation> LocateMft(PartitionReader& reader, const NtfsBootSector& volume);

// The byte on the volume that holds a byte of an attribute described by runs;
// nullopt when a sparse run or no run covers it.
std::optional<uint64_t> VolumeByteOf(const RunList& runs, uint64_t attributeByte, const PartitionGeometry& geometry);

}  // namespace vantrel
