#pragma once
// The value of an attribute that may lie outside its record: a resident value
// is copied from the record, a non-resident one is read from the volume
// through its run list. Used for the values the scan itself must read whole
// (attribute lists, the cluster bitmap), never for a file's data.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "disk/partition_reader.h"
#include "format/run_list.h"

namespace vantrel {

// The first bytes of what runs describe, read from the volume in large
// pieces of whole sectors into out; false when a run is sparse or lies
// outside the volume, when a read fails, or when the runs describe fewer
// bytes.
bool ReadRunBytes(PartitionReader& volume, const RunList& runs, unsigned char* out, size_t bytes);

// The value of the attribute at offset a of the record, at most limit bytes;
// nullopt when its fields run past the record, or when a part of a
// non-resident value cannot be read (no volume given, a sparse or missing
// run, a failed read).
std::optional<std::vector<unsigned char>> ReadAttributeValue(const unsigned char* record, uint32_t recordSize,
                                                             uint32_t a, PartitionReader* volume, size_t limit);

}  // namespace vantrel
