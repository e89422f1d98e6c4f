#pragma once
// The cluster size of an earlier file system whose record 0 was not found.
// Its $Boot record (7) tells it where found: the boot file's clusters hold
// its 8 KiB from cluster 0. Else its folders tell it: a folder's index
// blocks ("INDX") lie where its $INDEX_ALLOCATION's runs say only at the
// right cluster size, so the size at which most first index blocks are
// found on the disk is the one.
#include <cstdint>
#include <optional>
#include <vector>

#include "disk/partition_reader.h"

namespace vantrel {

// offsets: where the group's records lie in the partition, in the order of
// their numbers, each of recordSize bytes; reader: the partition, whose
// records are read one at a time, and only as far as $Boot and the first
// folders. nullopt when neither $Boot nor any folder tells.
std::optional<uint32_t> FormerClusterSize(const std::vector<uint64_t>& offsets, uint32_t recordSize,
                                          PartitionReader& reader);

}  // namespace vantrel
