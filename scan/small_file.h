#pragma once
// The whole data of a small file of the scanned volume, read into memory: the
// index files of the Recycle Bin, the volume's case table.
#include <cstdint>
#include <optional>
#include <vector>

#include "disk/partition_reader.h"
#include "scan/mft_records.h"

namespace vantrel {

// The bytes of the file whose base record lies at position: its resident
// value, or its runs read from the volume (none without one), decompressed
// when the file is compressed. nullopt when they cannot all be had, or the
// file is larger than largest.
std::optional<std::vector<unsigned char>> ReadSmallFile(const MftRecords& mft, uint64_t position,
                                                        PartitionReader* volume, uint64_t largest);

}  // namespace vantrel
