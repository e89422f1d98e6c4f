#pragma once
// What record 0 of an MFT (the record of $MFT itself) tells of where that MFT
// lies: its data's run list, and so the cluster size at which the record lies
// where its own first run says.
#include <cstdint>
#include <optional>

#include "format/run_list.h"

namespace vantrel {

// The runs of the unnamed $DATA of a base record 0, from VCN 0; raw: the
// record as read (its fix-ups are put back on a copy). nullopt for any other
// record, or when the first run is sparse or at cluster 0.
std::optional<RunList> MftRunsOfRecordZero(const unsigned char* raw, uint32_t recordSize);

// The cluster size at which record 0, read at partitionByte, lies where the
// first of its runs says: a power of two from sectorBytes to 2 MiB; nullopt
// when none fits.
std::optional<uint32_t> ClusterSizeWhereRecordZeroLies(const RunList& runs, uint64_t partitionByte,
                                                       uint32_t sectorBytes);

}  // namespace vantrel
